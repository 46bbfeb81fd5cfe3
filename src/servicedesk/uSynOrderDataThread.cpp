#include "uSynOrderDataThread.h"

#include "Clock.h"
#include "CloudRow.h"
#include "SyncWatchdog.h"
#include "dmOrderRows.h"
#include "dmPub.h"
#include "uCloudActions.h"
#include "uHTTPS.h"
#include "uRestJsonBean.h"
#include "utFunctions.h"
#include "utSystemConst.h"

#include <QDeadlineTimer>
#include <QSet>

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
    QSet<QString> seen;
    TOrderRowStore store(Db());
    RunInTransaction(Db(), [&] {
        for (int row = 0; row < bean.count(); ++row) {
            if (isInterruptionRequested())
                throw TStopRequested();
            const QString id = bean.dataValue(row, QStringLiteral("id"));
            if (seen.contains(id)) {
                // The first row of that id is the one stored and confirmed; a second must not silently replace it.
                LogRefusal(id, QStringLiteral("同步数据重复：") + id);
                continue;
            }
            seen.insert(id);
            try {
                (this->*storeRow)(store, bean, row);
                ids.append(id);
            } catch (const TStopRequested &) {
                throw;
            } catch (const std::exception &) {
                // storeRow logged why; the row stays unconfirmed and the cloud sends it again.
            }
        }
    });
    return ids;
}

bool TSysOrderThread::LogRefusal(const QString &rowKey, const QString &text) {
    // A row the cloud sends again and again is refused on every cycle; the log hears of it once an hour.
    const QDateTime now = Now();
    const QDateTime last = refusalsLogged_.value(rowKey);
    if (last.isValid() && last.secsTo(now) < RefusalLogSecs)
        return false;
    refusalsLogged_.insert(rowKey, now);
    WriteLog(text, true);
    return true;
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
        maxId = TOrderRowStore(Db()).MaxPaymentId();
    } catch (const TDbError &e) {
        WriteLog(e.message(), true);
        return;
    }
    SyncRows(SynPayLogRequest(FLogin, maxId), TSyncKind::Payments, &TSysOrderThread::StorePayment);
}

void TSysOrderThread::StoreHead(TOrderRowStore &store, TRestJsonBean &bean, int row) {
    const TCloudRow r(bean, row);
    const QString key = QStringLiteral("H") + r.text(QStringLiteral("id"));
    const QString updatePrefix = QStringLiteral("同步更新表头处理参数出错：");
    const QString dataPrefix = QStringLiteral("同步更新表头处理数据出错：");
    bool known = false;
    RowStep(key, updatePrefix, [&] { known = store.HeadKnown(r.text(QStringLiteral("billno"))); });
    if (!known) {
        QVariantMap values;
        RowStep(key, QStringLiteral("同步插入表头处理参数出错："), [&] {
            values = {
                {QStringLiteral("SID"), r.id(QStringLiteral("id"))},
                {QStringLiteral("billdate"), r.textOrNull(QStringLiteral("billdate"))},
                {QStringLiteral("amount"), r.number(QStringLiteral("amount"))},
                {QStringLiteral("qty"), r.number(QStringLiteral("qty"))},
                {QStringLiteral("discount"), r.integer(QStringLiteral("discount"))},
                {QStringLiteral("paid"), r.number(QStringLiteral("paid"))},
                {QStringLiteral("dib"), r.number(QStringLiteral("dib"))},
                {QStringLiteral("status"), r.integer(QStringLiteral("status"))},
                {QStringLiteral("printed"), r.integer(QStringLiteral("printed"))},
            };
            for (const char *field : {"billno", "ordertime", "userno", "username", "admin", "tablenum", "payway",
                                      "cardno", "print", "remark"})
                values.insert(QLatin1String(field), r.text(QLatin1String(field)));
        });
        RowStep(key, dataPrefix, [&] { store.InsertHead(values); });
        return;
    }
    QVariantMap values;
    RowStep(key, updatePrefix, [&] {
        const qint64 status = r.integer(QStringLiteral("status"));
        values = {
            {QStringLiteral("SID"), r.id(QStringLiteral("id"))},
            {QStringLiteral("status"), status},
            {QStringLiteral("isok"), r.integer(QStringLiteral("isok"))},
            {QStringLiteral("paid"), r.number(QStringLiteral("paid"))},
            // A head sent again asks for its bill again (dishes were added), unless it is paid.
            {QStringLiteral("printed"), status == 2 ? 1 : 2},
            {QStringLiteral("paydate"), r.textOrNull(QStringLiteral("paydate"))},
            {QStringLiteral("amount"), r.number(QStringLiteral("amount"))},
            {QStringLiteral("qty"), r.number(QStringLiteral("qty"))},
        };
        for (const char *field : {"ordertime", "tablenum", "numberno", "print", "remark"})
            values.insert(QLatin1String(field), r.text(QLatin1String(field)));
    });
    RowStep(key, dataPrefix, [&] { store.UpdateHead(values); });
}

void TSysOrderThread::StoreBody(TOrderRowStore &store, TRestJsonBean &bean, int row) {
    const TCloudRow r(bean, row);
    const QString key = QStringLiteral("B") + r.text(QStringLiteral("id"));
    QVariantMap values;
    bool known = false;
    RowStep(key, QStringLiteral("同步表体设置参数出错："), [&] {
        values = {
            {QStringLiteral("SID"), r.id(QStringLiteral("id"))},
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
            values.insert(QLatin1String(field), r.text(QLatin1String(field)));
        known = store.DishKnown(values.value(QStringLiteral("SID")).toLongLong());
    });
    // The failure text carries the whole answer, made only when a statement fails.
    RowStep(
        key, QStringLiteral("同步表体处理数据出错："),
        [&] { known ? store.UpdateDish(values) : store.InsertDish(values); }, [&bean] { return bean.text(); });
}

void TSysOrderThread::StorePayment(TOrderRowStore &store, TRestJsonBean &bean, int row) {
    const TCloudRow r(bean, row);
    const QString key = QStringLiteral("L") + r.text(QStringLiteral("id"));
    QVariantMap values;
    bool known = false;
    RowStep(key, QStringLiteral("同步付款日志设置参数出错："), [&] {
        values = {
            {QStringLiteral("SID"), r.id(QStringLiteral("id"))},
            {QStringLiteral("payway"), r.integer(QStringLiteral("payway"))},
            {QStringLiteral("payval"), r.number(QStringLiteral("payval"))},
            {QStringLiteral("resultcode"), r.text(QStringLiteral("result_code"))},
        };
        for (const char *field : {"billno", "userno", "admin", "billdate", "paytype"})
            values.insert(QLatin1String(field), r.text(QLatin1String(field)));
        known = store.PaymentKnown(values.value(QStringLiteral("SID")).toLongLong());
    });
    RowStep(key, QStringLiteral("同步付款日志处理数据出错："),
            [&] { known ? store.UpdatePayment(values) : store.InsertPayment(values); });
}

void TSysOrderThread::RowStep(const QString &rowKey, const QString &prefix, const std::function<void()> &step,
                              const std::function<QString()> &suffix) {
    try {
        step();
    } catch (const TConvertError &e) {
        LogRefusal(rowKey, prefix + e.message());
        throw;
    } catch (const TDbError &e) {
        LogRefusal(rowKey, prefix + e.message() + (suffix ? suffix() : QString()));
        throw;
    }
}
