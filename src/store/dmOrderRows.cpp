#include "dmOrderRows.h"

#include "dmSql.h"

#include <QSqlError>

namespace {
// The inserts give the print marks their starting 0 themselves: the insertion trigger, which fills what an insert
// leaves out, would otherwise update every row a second time.
const char *const kHeadLookup = "select SID from t_orderHead where billno=:billno";
const char *const kHeadInsert =
    "insert into t_orderHead(SID,billno,billdate,ordertime,userno,username,admin,tablenum,amount,qty,discount,"
    "payway,cardno,paid,dib,status,printed,print,remark,syndate,arrivedate,ltag,errortag) values(:SID,:billno,"
    ":billdate,:ordertime,:userno,:username,:admin,:tablenum,:amount,:qty,:discount,:payway,:cardno,:paid,:dib,"
    ":status,:printed,:print,:remark,now(),now(),0,0)";
const char *const kHeadUpdate =
    "update t_orderHead set syndate=now(),status=:status,isok=:isok,paid=:paid,ordertime=:ordertime,"
    "printed=case when printed=0 and :printed=2 then 0 else :printed end,paydate=:paydate,amount=:amount,qty=:qty,"
    "tablenum=:tablenum,numberno=:numberno,print=:print,remark=:remark where SID=:SID";
const char *const kDishLookup = "select SID from t_orderbody where SID=:SID";
const char *const kDishInsert =
    "insert into t_orderBody(SID,orderno,billno,tablenum,billdate,foodno,foodname,unit,[admin],price,costprice,qty,"
    "discount,hobby,[image],userno,username,cooker,cookerno,print,printed,status,remark,ltag,printerror,arrivedate) "
    "values(:SID,:orderno,:billno,:tablenum,:billdate,:foodno,:foodname,:unit,:admin,:price,:costprice,:qty,"
    ":discount,:hobby,:image,:userno,:username,:cooker,:cookerno,:print,:printed,:status,:remark,0,0,now())";
// The cloud never hears that a dish was printed on a bill, so a dish it sends again (its confirmation was lost,
// or the cloud changed it) keeps status 1 here: back at 0 it would come out again on the next added-dishes bill.
const char *const kDishUpdate =
    "update t_orderBody set orderno=:orderno, billno=:billno,billdate=:billdate,tablenum=:tablenum,foodno=:foodno,"
    "foodname=:foodname,unit=:unit,[admin]=:admin,price=:price,costprice=:costprice,qty=:qty,discount=:discount,"
    "hobby=:hobby,[image]=:image,userno=:userno,username=:username,cooker=:cooker,cookerno=:cookerno,print=:print,"
    "printed=:printed,[status]=case when [status]=1 and :status=0 then 1 else :status end,remark=:remark "
    "where SID=:SID";
const char *const kPaymentLookup = "select SID from t_PayLog where SID=:SID";
const char *const kPaymentInsert =
    "insert into t_PayLog(SID,billno,userno,admin,billdate,paytype,payway,payval,resultcode) values(:SID,:billno,"
    ":userno,:admin,:billdate,:paytype,:payway,:payval,:resultcode)";
const char *const kPaymentUpdate =
    "update t_PayLog set billno=:billno,userno=:userno,admin=:admin,billdate=:billdate,paytype=:paytype,"
    "payway=:payway,payval=:payval,resultcode=:resultcode where SID=:SID";
} // namespace

TOrderRowStore::TOrderRowStore(const QSqlDatabase &db)
    : db_(db), headLookup_(db), headInsert_(db), headUpdate_(db), dishLookup_(db), dishInsert_(db), dishUpdate_(db),
      paymentLookup_(db), paymentInsert_(db), paymentUpdate_(db) {}

QSqlQuery &TOrderRowStore::Prepared(QSqlQuery &query, const char *sql) {
    if (query.lastQuery().isEmpty()) {
        query.setForwardOnly(true);
        if (!query.prepare(QString::fromUtf8(sql)))
            throw TDbError(query.lastError().text());
    }
    return query;
}

void TOrderRowStore::Run(QSqlQuery &query, const char *sql, const QVariantMap &values) {
    Prepared(query, sql);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        query.bindValue(QLatin1Char(':') + it.key(), it.value());
    const bool ran = query.exec();
    const QString error = ran ? QString() : query.lastError().text();
    query.finish();
    if (!ran)
        throw TDbError(error);
}

bool TOrderRowStore::Known(QSqlQuery &query, const char *sql, const QVariantMap &key) {
    Prepared(query, sql);
    for (auto it = key.cbegin(); it != key.cend(); ++it)
        query.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!query.exec())
        throw TDbError(query.lastError().text());
    const bool found = query.next();
    query.finish();
    return found;
}

bool TOrderRowStore::HeadKnown(const QString &billno) {
    return Known(headLookup_, kHeadLookup, {{QStringLiteral("billno"), billno}});
}

void TOrderRowStore::InsertHead(const QVariantMap &values) {
    Run(headInsert_, kHeadInsert, values);
}

void TOrderRowStore::UpdateHead(const QVariantMap &values) {
    Run(headUpdate_, kHeadUpdate, values);
}

bool TOrderRowStore::DishKnown(qint64 sid) {
    return Known(dishLookup_, kDishLookup, {{QStringLiteral("SID"), sid}});
}

void TOrderRowStore::InsertDish(const QVariantMap &values) {
    Run(dishInsert_, kDishInsert, values);
}

void TOrderRowStore::UpdateDish(const QVariantMap &values) {
    Run(dishUpdate_, kDishUpdate, values);
}

bool TOrderRowStore::PaymentKnown(qint64 sid) {
    return Known(paymentLookup_, kPaymentLookup, {{QStringLiteral("SID"), sid}});
}

void TOrderRowStore::InsertPayment(const QVariantMap &values) {
    Run(paymentInsert_, kPaymentInsert, values);
}

void TOrderRowStore::UpdatePayment(const QVariantMap &values) {
    Run(paymentUpdate_, kPaymentUpdate, values);
}

qint64 TOrderRowStore::MaxPaymentId() {
    QSqlQuery max = RunSql(db_, QStringLiteral("select max(sid) as msid from t_PayLog"));
    return max.next() ? max.value(0).toLongLong() : 0;
}
