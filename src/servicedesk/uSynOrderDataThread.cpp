/*
 * Keeps the local order tables in step with the cloud on a thread of its own. Each cycle resets
 * the shared watchdog count, then fetches dish rows, bill heads and payments in that order. It
 * stores each answer's rows in one transaction, and only then tells the cloud in chunks which ids
 * were stored. A stop request is checked between steps, after each request and for each row;
 * inside a batch it throws TStopRequested, which ends run without confirming anything. Rows that
 * fail are logged, throttled per row, and left for the cloud to send again.
 */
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
    // When run returns the thread deletes itself, and the window's QPointer to it turns null.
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
            // Resets the print tick's count under the shared lock; while a print pass holds the
            // lock, the new cycle waits here.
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
            // A stop during the pause ends the loop; otherwise the next cycle starts.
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
    // Sleeps in slices of at most 50 ms so a stop is seen quickly: with 120 ms left it sleeps 50,
    // 50, then 20; the minimum of 1 ms keeps the loop from spinning.
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (isInterruptionRequested())
            return false;
        msleep(qMin<qint64>(50, qMax<qint64>(1, deadline.remainingTime())));
    }
    // Checked again after the last slice, so a stop that came during it is not missed.
    return !isInterruptionRequested();
}

std::unique_ptr<TRestJsonBean> TSysOrderThread::Fetch(const QString &request) {
    const QString answer = HttpGet(request);
    // A stop that came while the request blocked drops the answer before anything is stored.
    if (isInterruptionRequested())
        throw TStopRequested();
    // No success marker, or a success field other than 1, means no rows: nothing is stored and
    // nothing is confirmed this cycle.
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

QList<qint64> TSysOrderThread::StoreRows(const TRestJsonBean &bean, TStoreRow storeRow) {
    QList<qint64> ids;
    QSet<qint64> seen;
    ids.reserve(bean.count());
    seen.reserve(bean.count());
    // The rows of one answer arrived together.
    TOrderRowStore store(Db(), Now());
    RunInTransaction(Db(), [&] {
        for (int i = 0; i < bean.count(); ++i) {
            // Checked for each row; the throw rolls back the rows already stored from this answer.
            if (isInterruptionRequested())
                throw TStopRequested();
            const TCloudRow row(bean.row(i));
            // An id that will not convert stays -1 and escapes the duplicate check.
            qint64 id = -1;
            try {
                id = row.id(u"id");
            } catch (const TConvertError &) {
                // storeRow refuses the row and logs why.
            }
            // For ids 5, 7, 5 in one answer, the second 5 is logged and skipped, and 5 and 7 are
            // returned.
            if (id >= 0 && seen.contains(id)) {
                // The first row of that id is the one stored and confirmed; a second must not silently replace it.
                LogRefusal(QString::number(id), QStringLiteral("同步数据重复：") + QString::number(id));
                continue;
            }
            seen.insert(id);
            try {
                (this->*storeRow)(store, row, bean);
                // Only rows that storeRow accepted are returned for confirmation.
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
    // A row logged once and refused again a few minutes later stays silent, and false is returned;
    // the map keeps one time for each row key.
    if (last.isValid() && last.secsTo(now) < RefusalLogSecs)
        return false;
    refusalsLogged_.insert(rowKey, now);
    WriteLog(text, true);
    return true;
}

void TSysOrderThread::SetSynTag(TSyncKind kind, const QList<qint64> &ids) {
    // Long id lists go in several requests: common web servers refuse a request line of more than about 8 KiB,
    // and rows that are never confirmed would be sent again for ever.
    qsizetype from = 0;
    // A do-while, so even an empty id list sends one request; with a chunk size n, 2n+1 ids take
    // three requests.
    do {
        if (isInterruptionRequested())
            throw TStopRequested();
        QStringList chunk;
        for (qsizetype i = from; i < qMin(from + SynTagChunk, ids.size()); ++i)
            chunk.append(QString::number(ids[i]));
        HttpGet(SetSynTagRequest(FLogin, kind, chunk));
        from += SynTagChunk;
    } while (from < ids.size());
}

void TSysOrderThread::SyncRows(const QString &request, TSyncKind kind, TStoreRow storeRow) {
    auto bean = Fetch(request);
    if (!bean)
        return;
    try {
        // Ids are confirmed only after StoreRows has returned from its transaction; a database
        // error skips the confirmation, so the cloud sends those rows again.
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
    // If the largest stored payment id cannot be read, payments are skipped this cycle.
    qint64 maxId = 0;
    try {
        maxId = TOrderRowStore(Db(), Now()).MaxPaymentId();
    } catch (const TDbError &e) {
        WriteLog(e.message(), true);
        return;
    }
    SyncRows(SynPayLogRequest(FLogin, maxId), TSyncKind::Payments, &TSysOrderThread::StorePayment);
}

void TSysOrderThread::StoreHead(TOrderRowStore &store, const TCloudRow &r, const TRestJsonBean &) {
    const QString updatePrefix = QStringLiteral("同步更新表头处理参数出错：");
    const QString dataPrefix = QStringLiteral("同步更新表头处理数据出错：");
    bool known = false;
    // Heads are matched by bill number, not by cloud id.
    RowStep(r, u'H', updatePrefix, [&] { known = store.HeadKnown(r.text(u"billno")); });
    // A new head is inserted with every field, while a known one is updated through UpdateHead
    // with a smaller set of fields.
    if (!known) {
        THeadInsert head;
        RowStep(r, u'H', QStringLiteral("同步插入表头处理参数出错："), [&] {
            head.SID = r.id(u"id");
            head.billdate = r.text(u"billdate");
            head.amount = r.number(u"amount");
            head.qty = r.number(u"qty");
            head.discount = r.integer(u"discount");
            head.paid = r.number(u"paid");
            head.dib = r.number(u"dib");
            head.status = r.integer(u"status");
            head.printed = r.integer(u"printed");
            head.billno = r.text(u"billno");
            head.ordertime = r.text(u"ordertime");
            head.userno = r.text(u"userno");
            head.username = r.text(u"username");
            head.admin = r.text(u"admin");
            head.tablenum = r.text(u"tablenum");
            head.payway = r.text(u"payway");
            head.cardno = r.text(u"cardno");
            head.print = r.text(u"print");
            head.remark = r.text(u"remark");
        });
        RowStep(r, u'H', dataPrefix, [&] { store.InsertHead(head); });
        return;
    }
    THeadUpdate head;
    RowStep(r, u'H', updatePrefix, [&] {
        head.SID = r.id(u"id");
        head.status = r.integer(u"status");
        head.isok = r.integer(u"isok");
        head.paid = r.number(u"paid");
        // A head sent again asks for its bill again (dishes were added), unless it is paid.
        head.printed = head.status == 2 ? 1 : 2;
        head.paydate = r.text(u"paydate");
        head.amount = r.number(u"amount");
        head.qty = r.number(u"qty");
        head.ordertime = r.text(u"ordertime");
        head.tablenum = r.text(u"tablenum");
        head.numberno = r.text(u"numberno");
        head.print = r.text(u"print");
        head.remark = r.text(u"remark");
    });
    RowStep(r, u'H', dataPrefix, [&] { store.UpdateHead(head); });
}

void TSysOrderThread::StoreBody(TOrderRowStore &store, const TCloudRow &r, const TRestJsonBean &bean) {
    TDishRow dish;
    bool known = false;
    RowStep(r, u'B', QStringLiteral("同步表体设置参数出错："), [&] {
        dish.SID = r.id(u"id");
        dish.billdate = r.text(u"billdate");
        dish.foodno = r.integer(u"foodno");
        dish.qty = r.integer(u"qty");
        dish.discount = r.integer(u"discount");
        dish.printed = r.integer(u"printed");
        dish.status = r.integer(u"status");
        dish.price = r.number(u"price");
        dish.costprice = r.number(u"costprice");
        dish.orderno = r.text(u"orderno");
        dish.billno = r.text(u"billno");
        dish.tablenum = r.text(u"tablenum");
        dish.admin = r.text(u"admin");
        dish.foodname = r.text(u"foodname");
        dish.unit = r.text(u"unit");
        dish.hobby = r.text(u"hobby");
        dish.image = r.text(u"image");
        dish.userno = r.text(u"userno");
        dish.username = r.text(u"username");
        dish.cooker = r.text(u"cooker");
        dish.cookerno = r.text(u"cookerno");
        dish.print = r.text(u"print");
        dish.remark = r.text(u"remark");
        // The lookup sits in the same step, so its failure is logged under the setting prefix.
        known = store.DishKnown(dish.SID);
    });
    // The failure text carries the whole answer.
    RowStep(
        r, u'B', QStringLiteral("同步表体处理数据出错："),
        [&] { known ? store.UpdateDish(dish) : store.InsertDish(dish); }, &bean);
}

void TSysOrderThread::StorePayment(TOrderRowStore &store, const TCloudRow &r, const TRestJsonBean &) {
    TPaymentRow payment;
    bool known = false;
    RowStep(r, u'L', QStringLiteral("同步付款日志设置参数出错："), [&] {
        payment.SID = r.id(u"id");
        payment.payway = r.integer(u"payway");
        payment.payval = r.number(u"payval");
        payment.resultcode = r.text(u"result_code");
        payment.billno = r.text(u"billno");
        payment.userno = r.text(u"userno");
        payment.admin = r.text(u"admin");
        payment.billdate = r.text(u"billdate");
        payment.paytype = r.text(u"paytype");
        known = store.PaymentKnown(payment.SID);
    });
    RowStep(r, u'L', QStringLiteral("同步付款日志处理数据出错："),
            [&] { known ? store.UpdatePayment(payment) : store.InsertPayment(payment); });
}

// Logs a failed step under a key made of the kind letter and the row's id text, such as H followed
// by 42. It then rethrows so that StoreRows leaves the row unconfirmed; other exceptions pass
// through unlogged.
template <class Step>
void TSysOrderThread::RowStep(const TCloudRow &row, QChar kind, const QString &prefix, Step step,
                              const TRestJsonBean *withAnswer) {
    try {
        step();
    } catch (const TConvertError &e) {
        LogRefusal(QString(kind).append(row.text(u"id")), prefix + e.message());
        throw;
    } catch (const TDbError &e) {
        LogRefusal(QString(kind).append(row.text(u"id")),
                   prefix + e.message() + (withAnswer ? withAnswer->text() : QString()));
        throw;
    }
}
