#include "uSynOrderDataThread.h"

#include "CloudRow.h"
#include "SyncWatchdog.h"
#include "dmPub.h"
#include "uCloudActions.h"
#include "uHTTPS.h"
#include "uRestJsonBean.h"
#include "utFunctions.h"
#include "utSystemConst.h"

#include <QDeadlineTimer>

namespace {
// Thrown inside a batch when the thread is asked to stop: the batch is rolled back and nothing is confirmed.
struct TStopRequested {};

QString ErrorText(const std::exception &e) {
    return QString::fromUtf8(e.what());
}
} // namespace

TSysOrderThread::TSysOrderThread(TSyncWatchdog &watchdog, const TLoginSnapshot &login)
    : watchdog_(watchdog), FLogin(login) {
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

TSysOrderThread::~TSysOrderThread() = default;

QSqlDatabase TSysOrderThread::Db() const {
    return DmConn().connection();
}

void TSysOrderThread::run() {
    try {
        // A commit must be on disk before the cloud is told the rows are stored.
        RunSql(Db(), QStringLiteral("PRAGMA synchronous=FULL"));
        while (!isInterruptionRequested()) {
            watchdog_.cycleBegins();
            if (isInterruptionRequested())
                break;
            SynOrderBody();
            if (isInterruptionRequested())
                break;
            SynOrderHead();
            if (isInterruptionRequested())
                break;
            SynPayLog();
            if (!PauseUnlessStopped(CyclePauseMs))
                break;
        }
    } catch (const TStopRequested &) {
    } catch (const std::exception &e) {
        // The watchdog of the print tick starts a new thread.
        WriteLog(ErrorText(e), true);
    }
}

bool TSysOrderThread::PauseUnlessStopped(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (isInterruptionRequested())
            return false;
        msleep(qMin<qint64>(50, qMax<qint64>(1, deadline.remainingTime())));
    }
    return !isInterruptionRequested();
}

std::unique_ptr<TRestJsonBean> TSysOrderThread::Fetch(const QString &request) {
    const QString answer = HttpGet(request);
    if (isInterruptionRequested())
        throw TStopRequested();
    if (!answer.contains(QLatin1String("success")))
        return nullptr;
    try {
        auto bean = std::make_unique<TRestJsonBean>(answer);
        if (bean->success() != QLatin1String("1"))
            return nullptr;
        return bean;
    } catch (const EJsonError &e) {
        WriteLog(ErrorText(e), true);
        return nullptr;
    }
}

QStringList TSysOrderThread::StoreRows(TRestJsonBean &bean, TStoreRow storeRow) {
    QStringList ids;
    RunInTransaction(Db(), [&] {
        for (int row = 0; row < bean.count(); ++row) {
            if (isInterruptionRequested())
                throw TStopRequested();
            try {
                (this->*storeRow)(bean, row);
                ids.append(bean.dataValue(row, QStringLiteral("id")));
            } catch (const TStopRequested &) {
                throw;
            } catch (const std::exception &) {
                // storeRow logged why; the row stays unconfirmed and the cloud sends it again.
            }
        }
    });
    return ids;
}

void TSysOrderThread::SetSynTag(TSyncKind kind, const QStringList &ids) {
    // Long id lists go in several requests: common web servers refuse a request line of more than about 8 KiB,
    // and rows that are never confirmed would be sent again for ever.
    qsizetype from = 0;
    do {
        if (isInterruptionRequested())
            throw TStopRequested();
        HttpGet(SetSynTagRequest(FLogin, kind, ids.mid(from, SynTagChunk)));
        from += SynTagChunk;
    } while (from < ids.size());
}

void TSysOrderThread::SyncRows(const QString &request, TSyncKind kind, TStoreRow storeRow) {
    auto bean = Fetch(request);
    if (!bean)
        return;
    try {
        SetSynTag(kind, StoreRows(*bean, storeRow));
    } catch (const TDbError &e) {
        WriteLog(e.message(), true);
    }
}

void TSysOrderThread::SynOrderBody() {
    SyncRows(GetOrderBodyRequest(FLogin, FMaxBodyID), TSyncKind::Dishes, &TSysOrderThread::StoreBody);
}

void TSysOrderThread::SynOrderHead() {
    SyncRows(GetOrdersRequest(FLogin), TSyncKind::Heads, &TSysOrderThread::StoreHead);
}

void TSysOrderThread::SynPayLog() {
    qint64 maxId = 0;
    try {
        QSqlQuery max = RunSql(Db(), QStringLiteral("select max(sid) as msid from t_PayLog"));
        if (max.next())
            maxId = max.value(0).toLongLong();
    } catch (const TDbError &e) {
        WriteLog(e.message(), true);
        return;
    }
    SyncRows(SynPayLogRequest(FLogin, maxId), TSyncKind::Payments, &TSysOrderThread::StorePayment);
}

namespace {
// Runs one statement of a row; a refusal is logged with the prefix and stops the row.
// suffix is made only when the statement fails: the whole answer text that a dish failure carries is large.
void RunRowStatement(const QSqlDatabase &db, const QString &sql, const QVariantMap &params, const QString &prefix,
                     const std::function<QString()> &suffix = {}) {
    try {
        RunSql(db, sql, params);
    } catch (const TDbError &e) {
        WriteLog(prefix + e.message() + (suffix ? suffix() : QString()), true);
        throw;
    }
}

// Reads a row's values; a value that does not convert is logged with the prefix and stops the row.
QVariantMap ReadValues(const QString &prefix, const std::function<QVariantMap()> &read) {
    try {
        return read();
    } catch (const TConvertError &e) {
        WriteLog(prefix + e.message(), true);
        throw;
    }
}

// The statements of a table whose rows are known by their cloud id.
struct TRowStatements {
    QString lookup; // ":SID" bound
    QString insert;
    QString update;
};

// Stores one row known by its cloud id: its values are read, the row is looked up by SID, then inserted or
// updated. A value that does not convert or a failing look-up is logged with paramPrefix, a refused statement
// with dataPrefix (and dataSuffix); either stops the row.
void StoreBySid(const QSqlDatabase &db, const TRowStatements &sql, const std::function<QVariantMap()> &read,
                const QString &paramPrefix, const QString &dataPrefix,
                const std::function<QString()> &dataSuffix = {}) {
    QVariantMap values;
    bool known = false;
    try {
        values = ReadValues(paramPrefix, read);
        known = RunSql(db, sql.lookup, {{QStringLiteral("SID"), values.value(QStringLiteral("SID"))}}).next();
    } catch (const TDbError &e) {
        WriteLog(paramPrefix + e.message(), true);
        throw;
    }
    RunRowStatement(db, known ? sql.update : sql.insert, values, dataPrefix, dataSuffix);
}
} // namespace

void TSysOrderThread::StoreHead(TRestJsonBean &bean, int row) {
    const TCloudRow r(bean, row);
    const QString updatePrefix = QStringLiteral("同步更新表头处理参数出错：");
    bool known = false;
    try {
        known = RunSql(Db(), QStringLiteral("select SID from t_orderHead where billno=:billno"),
                       {{QStringLiteral("billno"), r.text(QStringLiteral("billno"))}})
                    .next();
    } catch (const TDbError &e) {
        WriteLog(updatePrefix + e.message(), true);
        throw;
    }
    const QString dataPrefix = QStringLiteral("同步更新表头处理数据出错：");
    if (!known) {
        const QVariantMap values = ReadValues(QStringLiteral("同步插入表头处理参数出错："), [&] {
            return QVariantMap{
                {QStringLiteral("SID"), r.integer(QStringLiteral("id"))},
                {QStringLiteral("billno"), r.text(QStringLiteral("billno"))},
                {QStringLiteral("billdate"), r.textOrNull(QStringLiteral("billdate"))},
                {QStringLiteral("ordertime"), r.text(QStringLiteral("ordertime"))},
                {QStringLiteral("userno"), r.text(QStringLiteral("userno"))},
                {QStringLiteral("username"), r.text(QStringLiteral("username"))},
                {QStringLiteral("admin"), r.text(QStringLiteral("admin"))},
                {QStringLiteral("tablenum"), r.text(QStringLiteral("tablenum"))},
                {QStringLiteral("amount"), r.number(QStringLiteral("amount"))},
                {QStringLiteral("qty"), r.number(QStringLiteral("qty"))},
                {QStringLiteral("discount"), r.integer(QStringLiteral("discount"))},
                {QStringLiteral("payway"), r.text(QStringLiteral("payway"))},
                {QStringLiteral("cardno"), r.text(QStringLiteral("cardno"))},
                {QStringLiteral("paid"), r.number(QStringLiteral("paid"))},
                {QStringLiteral("dib"), r.number(QStringLiteral("dib"))},
                {QStringLiteral("status"), r.integer(QStringLiteral("status"))},
                {QStringLiteral("printed"), r.integer(QStringLiteral("printed"))},
                {QStringLiteral("print"), r.text(QStringLiteral("print"))},
                {QStringLiteral("remark"), r.text(QStringLiteral("remark"))},
            };
        });
        RunRowStatement(
            Db(),
            QStringLiteral("insert into t_orderHead(SID,billno,billdate,ordertime,userno,username,admin,"
                           "tablenum,amount,qty,discount,payway,cardno,paid,dib,status,printed,print,remark,"
                           "syndate) values(:SID,:billno,:billdate,:ordertime,:userno,:username,:admin,"
                           ":tablenum,:amount,:qty,:discount,:payway,:cardno,:paid,:dib,:status,:printed,"
                           ":print,:remark,now())"),
            values, dataPrefix);
        return;
    }
    const QVariantMap values = ReadValues(updatePrefix, [&] {
        const qint64 status = r.integer(QStringLiteral("status"));
        return QVariantMap{
            {QStringLiteral("SID"), r.integer(QStringLiteral("id"))},
            {QStringLiteral("status"), status},
            {QStringLiteral("isok"), r.integer(QStringLiteral("isok"))},
            {QStringLiteral("paid"), r.number(QStringLiteral("paid"))},
            {QStringLiteral("ordertime"), r.text(QStringLiteral("ordertime"))},
            // A head sent again asks for its bill again (dishes were added), unless it is paid; the update keeps
            // a bill that was never printed at 0, so that it comes out whole and not as an added-dishes bill.
            {QStringLiteral("printed"), status == 2 ? 1 : 2},
            {QStringLiteral("paydate"), r.textOrNull(QStringLiteral("paydate"))},
            {QStringLiteral("amount"), r.number(QStringLiteral("amount"))},
            {QStringLiteral("qty"), r.number(QStringLiteral("qty"))},
            {QStringLiteral("tablenum"), r.text(QStringLiteral("tablenum"))},
            {QStringLiteral("numberno"), r.text(QStringLiteral("numberno"))},
            {QStringLiteral("print"), r.text(QStringLiteral("print"))},
            {QStringLiteral("remark"), r.text(QStringLiteral("remark"))},
        };
    });
    RunRowStatement(Db(),
                    QStringLiteral("update t_orderHead set syndate=now(),status=:status,isok=:isok,paid=:paid,"
                                   "ordertime=:ordertime,printed=case when printed=0 and :printed=2 then 0 else "
                                   ":printed end,paydate=:paydate,amount=:amount,qty=:qty,"
                                   "tablenum=:tablenum,numberno=:numberno,print=:print,remark=:remark where SID=:SID"),
                    values, dataPrefix);
}

void TSysOrderThread::StoreBody(TRestJsonBean &bean, int row) {
    static const TRowStatements statements{
        QStringLiteral("select SID from t_orderbody where SID=:SID"),
        QStringLiteral("insert into t_orderBody(SID,orderno,billno,tablenum,billdate,foodno,foodname,unit,[admin],"
                       "price,costprice,qty,discount,hobby,[image],userno,username,cooker,cookerno,print,printed,"
                       "status,remark) values(:SID,:orderno,:billno,:tablenum,:billdate,:foodno,:foodname,:unit,"
                       ":admin,:price,:costprice,:qty,:discount,:hobby,:image,:userno,:username,:cooker,:cookerno,"
                       ":print,:printed,:status,:remark)"),
        QStringLiteral("update t_orderBody set orderno=:orderno, billno=:billno,billdate=:billdate,tablenum=:tablenum,"
                       "foodno=:foodno,foodname=:foodname,unit=:unit,[admin]=:admin,price=:price,costprice=:costprice,"
                       "qty=:qty,discount=:discount,hobby=:hobby,[image]=:image,userno=:userno,username=:username,"
                       "cooker=:cooker,cookerno=:cookerno,print=:print,printed=:printed,"
                       "[status]=case when [status]=1 and :status=0 then 1 else :status end,"
                       "remark=:remark where SID=:SID")};
    // The cloud never hears that a dish was printed on a bill, so a dish it sends again (its confirmation was
    // lost, or the cloud changed it) keeps status 1 here: back at 0 it would come out again on the next
    // added-dishes bill of the table.
    const TCloudRow r(bean, row);
    StoreBySid(
        Db(), statements,
        [&] {
            QVariantMap v{
                {QStringLiteral("SID"), r.integer(QStringLiteral("id"))},
                {QStringLiteral("billdate"), r.textOrNull(QStringLiteral("billdate"))},
                {QStringLiteral("foodno"), r.integer(QStringLiteral("foodno"))},
                {QStringLiteral("qty"), r.integer(QStringLiteral("qty"))},
                {QStringLiteral("discount"), r.integer(QStringLiteral("discount"))},
                {QStringLiteral("printed"), r.integer(QStringLiteral("printed"))},
                {QStringLiteral("status"), r.integer(QStringLiteral("status"))},
                {QStringLiteral("price"), r.number(QStringLiteral("price"))},
                {QStringLiteral("costprice"), r.number(QStringLiteral("costprice"))},
            };
            for (const char *field : {"orderno", "billno", "tablenum", "admin", "foodname", "unit", "hobby", "image",
                                      "userno", "username", "cooker", "cookerno", "print", "remark"})
                v.insert(QLatin1String(field), r.text(QLatin1String(field)));
            return v;
        },
        QStringLiteral("同步表体设置参数出错："), QStringLiteral("同步表体处理数据出错："),
        [&bean] { return bean.data(); });
}

void TSysOrderThread::StorePayment(TRestJsonBean &bean, int row) {
    static const TRowStatements statements{
        QStringLiteral("select SID from t_PayLog where SID=:SID"),
        QStringLiteral("insert into t_PayLog(SID,billno,userno,admin,billdate,paytype,payway,payval,resultcode) "
                       "values(:SID,:billno,:userno,:admin,:billdate,:paytype,:payway,:payval,:resultcode)"),
        QStringLiteral("update t_PayLog set billno=:billno,userno=:userno,admin=:admin,billdate=:billdate,"
                       "paytype=:paytype,payway=:payway,payval=:payval,resultcode=:resultcode where SID=:SID")};
    const TCloudRow r(bean, row);
    StoreBySid(
        Db(), statements,
        [&] {
            QVariantMap v{
                {QStringLiteral("SID"), r.integer(QStringLiteral("id"))},
                {QStringLiteral("payway"), r.integer(QStringLiteral("payway"))},
                {QStringLiteral("payval"), r.number(QStringLiteral("payval"))},
                {QStringLiteral("resultcode"), r.text(QStringLiteral("result_code"))},
            };
            for (const char *field : {"billno", "userno", "admin", "billdate", "paytype"})
                v.insert(QLatin1String(field), r.text(QLatin1String(field)));
            return v;
        },
        QStringLiteral("同步付款日志设置参数出错："), QStringLiteral("同步付款日志处理数据出错："));
}
