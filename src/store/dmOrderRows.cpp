#include "dmOrderRows.h"

#include "dmSql.h"
#include "dmSqlFunctions.h"

#include <sqlite3.h>

namespace {
// Values are bound by position: ?N is the N-th value the call binds (the order of the row's members, then the
// answer's arrival time where one is stored).
// The inserts give the print marks their starting 0 themselves: the insertion trigger, which fills what an insert
// leaves out, would otherwise update every row a second time.
const char *const kHeadLookup = "select SID from t_orderHead where billno=?1";
const char *const kHeadInsert =
    "insert into t_orderHead(SID,billno,billdate,ordertime,userno,username,admin,tablenum,amount,qty,discount,"
    "payway,cardno,paid,dib,status,printed,print,remark,syndate,arrivedate,ltag,errortag) "
    "values(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19,?20,?20,0,0)";
const char *const kHeadUpdate =
    "update t_orderHead set syndate=?14,status=?2,isok=?3,paid=?4,ordertime=?5,"
    "printed=case when printed=0 and ?6=2 then 0 else ?6 end,paydate=?7,amount=?8,qty=?9,tablenum=?10,numberno=?11,"
    "print=?12,remark=?13 where SID=?1";
const char *const kDishLookup = "select SID from t_orderbody where SID=?1";
const char *const kDishInsert =
    "insert into t_orderBody(SID,orderno,billno,tablenum,billdate,foodno,foodname,unit,[admin],price,costprice,qty,"
    "discount,hobby,[image],userno,username,cooker,cookerno,print,printed,status,remark,ltag,printerror,arrivedate) "
    "values(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19,?20,?21,?22,?23,0,0,?24)";
// The cloud never hears that a dish was printed on a bill, so a dish it sends again (its confirmation was lost,
// or the cloud changed it) keeps status 1 here: back at 0 it would come out again on the next added-dishes bill.
const char *const kDishUpdate =
    "update t_orderBody set orderno=?2,billno=?3,tablenum=?4,billdate=?5,foodno=?6,foodname=?7,unit=?8,[admin]=?9,"
    "price=?10,costprice=?11,qty=?12,discount=?13,hobby=?14,[image]=?15,userno=?16,username=?17,cooker=?18,"
    "cookerno=?19,print=?20,printed=?21,[status]=case when [status]=1 and ?22=0 then 1 else ?22 end,remark=?23 "
    "where SID=?1";
const char *const kPaymentLookup = "select SID from t_PayLog where SID=?1";
const char *const kPaymentInsert =
    "insert into t_PayLog(SID,billno,userno,admin,billdate,paytype,payway,payval,resultcode) "
    "values(?1,?2,?3,?4,?5,?6,?7,?8,?9)";
const char *const kPaymentUpdate =
    "update t_PayLog set billno=?2,userno=?3,admin=?4,billdate=?5,paytype=?6,payway=?7,payval=?8,resultcode=?9 "
    "where SID=?1";

// A date the cloud left empty is stored as null.
struct TDateOrNull {
    QStringView text;
};
} // namespace

// One prepared statement whose values are bound in order, each text straight from the caller's memory.
class TOrderRowStore::TStatement {
public:
    TStatement(sqlite3 *db, const char *sql) : db_(db) {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr) != SQLITE_OK)
            throw TDbError(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    ~TStatement() { sqlite3_finalize(statement_); }
    TStatement(const TStatement &) = delete;
    TStatement &operator=(const TStatement &) = delete;

    TStatement &operator<<(QStringView text) {
        // The text is only read during the step; an empty one must not become null (a null pointer would).
        static const char16_t empty[] = u"";
        const void *data = text.isEmpty() ? empty : text.utf16();
        return checked(sqlite3_bind_text16(statement_, next_++, data, int(text.size() * 2), SQLITE_STATIC));
    }
    TStatement &operator<<(TDateOrNull date) {
        return date.text.isEmpty() ? checked(sqlite3_bind_null(statement_, next_++)) : *this << date.text;
    }
    TStatement &operator<<(qint64 value) { return checked(sqlite3_bind_int64(statement_, next_++, value)); }
    TStatement &operator<<(double value) { return checked(sqlite3_bind_double(statement_, next_++, value)); }

    // Runs the statement with the values bound; true when it gave a row.
    bool step() {
        const int bound = next_ - 1;
        next_ = 1;
        if (bound != sqlite3_bind_parameter_count(statement_)) {
            sqlite3_reset(statement_);
            throw TDbError(QStringLiteral("%1 values bound, the statement takes %2")
                               .arg(bound)
                               .arg(sqlite3_bind_parameter_count(statement_)));
        }
        const int result = sqlite3_step(statement_);
        const QString error =
            result == SQLITE_ROW || result == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(db_));
        sqlite3_reset(statement_);
        if (!error.isNull())
            throw TDbError(error);
        return result == SQLITE_ROW;
    }

private:
    TStatement &checked(int result) {
        if (result != SQLITE_OK) {
            next_ = 1;
            sqlite3_reset(statement_);
            throw TDbError(QString::fromUtf8(sqlite3_errmsg(db_)));
        }
        return *this;
    }

    sqlite3 *db_;
    sqlite3_stmt *statement_ = nullptr;
    int next_ = 1;
};

TOrderRowStore::TOrderRowStore(const QSqlDatabase &db, const QDateTime &arrived)
    : db_(db), arrived_(DbDateText(arrived)) {}

TOrderRowStore::~TOrderRowStore() = default;

TOrderRowStore::TStatement &TOrderRowStore::Prepared(std::unique_ptr<TStatement> &statement, const char *sql) {
    if (!statement)
        statement = std::make_unique<TStatement>(SqliteHandle(db_), sql);
    return *statement;
}

bool TOrderRowStore::HeadKnown(QStringView billno) {
    return (Prepared(headLookup_, kHeadLookup) << billno).step();
}

void TOrderRowStore::InsertHead(const THeadInsert &h) {
    (Prepared(headInsert_, kHeadInsert)
     << h.SID << h.billno << TDateOrNull{h.billdate} << h.ordertime << h.userno << h.username << h.admin << h.tablenum
     << h.amount << h.qty << h.discount << h.payway << h.cardno << h.paid << h.dib << h.status << h.printed << h.print
     << h.remark << arrived_)
        .step();
}

void TOrderRowStore::UpdateHead(const THeadUpdate &h) {
    (Prepared(headUpdate_, kHeadUpdate) << h.SID << h.status << h.isok << h.paid << h.ordertime << h.printed
                                        << TDateOrNull{h.paydate} << h.amount << h.qty << h.tablenum << h.numberno
                                        << h.print << h.remark << arrived_)
        .step();
}

bool TOrderRowStore::DishKnown(qint64 sid) {
    return (Prepared(dishLookup_, kDishLookup) << sid).step();
}

namespace {
// Insert and update of a dish take the same values in the same order.
void BindDish(auto &statement, const TDishRow &d) {
    statement << d.SID << d.orderno << d.billno << d.tablenum << TDateOrNull{d.billdate} << d.foodno << d.foodname
              << d.unit << d.admin << d.price << d.costprice << d.qty << d.discount << d.hobby << d.image << d.userno
              << d.username << d.cooker << d.cookerno << d.print << d.printed << d.status << d.remark;
}

void BindPayment(auto &statement, const TPaymentRow &p) {
    statement << p.SID << p.billno << p.userno << p.admin << p.billdate << p.paytype << p.payway << p.payval
              << p.resultcode;
}
} // namespace

void TOrderRowStore::InsertDish(const TDishRow &dish) {
    TStatement &statement = Prepared(dishInsert_, kDishInsert);
    BindDish(statement, dish);
    (statement << arrived_).step();
}

void TOrderRowStore::UpdateDish(const TDishRow &dish) {
    TStatement &statement = Prepared(dishUpdate_, kDishUpdate);
    BindDish(statement, dish);
    statement.step();
}

bool TOrderRowStore::PaymentKnown(qint64 sid) {
    return (Prepared(paymentLookup_, kPaymentLookup) << sid).step();
}

void TOrderRowStore::InsertPayment(const TPaymentRow &payment) {
    TStatement &statement = Prepared(paymentInsert_, kPaymentInsert);
    BindPayment(statement, payment);
    statement.step();
}

void TOrderRowStore::UpdatePayment(const TPaymentRow &payment) {
    TStatement &statement = Prepared(paymentUpdate_, kPaymentUpdate);
    BindPayment(statement, payment);
    statement.step();
}

qint64 TOrderRowStore::MaxPaymentId() {
    QSqlQuery max = RunSql(db_, QStringLiteral("select max(sid) as msid from t_PayLog"));
    return max.next() ? max.value(0).toLongLong() : 0;
}
