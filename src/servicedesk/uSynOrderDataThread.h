#pragma once

#include "utSystemConst.h"

#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QThread>

#include <memory>

class TCloudRow;
class TOrderRowStore;
class TRestJsonBean;
class TSyncWatchdog;
enum class TSyncKind;

// The order sync thread of the service desk: in an endless cycle it fetches the shop's dishes, order heads and
// payments from the cloud, stores them in t_orderBody, t_orderHead and t_PayLog, and confirms the stored ids.
//
// Each answer's rows are stored in one transaction that is committed with a full sync before the cloud hears of
// them: a power cut after the commit loses nothing, one before it leaves the rows unconfirmed and the cloud sends
// them again. A row that cannot be stored is logged and left out; the others stay.
//
// The thread frees itself when it ends. Whoever started it asks it to stop (Stop) and forgets it, never waits:
// the request is honoured between requests and rows and during the pause, and a request under way ends within
// the cloud time-out.
class TSysOrderThread : public QThread {
    Q_OBJECT
public:
    // login: the signed prefix and shop account of every request, kept for the thread's life.
    TSysOrderThread(TSyncWatchdog &watchdog, const TLoginSnapshot &login);
    ~TSysOrderThread() override;

    // The login the thread was made with.
    const TLoginSnapshot &login() const { return FLogin; }

    void Stop() { requestInterruption(); }

    // The cycle's steps, one cloud action each; run by the cycle, public so that a single step can be run on
    // its own (for example by a benchmark on the calling thread).
    void SynOrderBody();
    void SynOrderHead();
    void SynPayLog();

    // The pause between cycles.
    static constexpr int CyclePauseMs = 3000;
    // Ids confirmed by one setsyntag request at most.
    static constexpr int SynTagChunk = 300;
    // A row refused again and again is logged once in this many seconds.
    static constexpr int RefusalLogSecs = 3600;
    // The largest dish id held; always 0: every unconfirmed dish is asked for.
    static constexpr int FMaxBodyID = 0;

protected:
    void run() override;

private:
    // Sends a fetch; the answer's envelope when it is a successful one, nullptr otherwise.
    std::unique_ptr<TRestJsonBean> Fetch(const QString &request);
    using TStoreRow = void (TSysOrderThread::*)(TOrderRowStore &, const TCloudRow &, const TRestJsonBean &);
    // One step: fetches the answer, stores its rows and confirms the stored ones under their kind; a database
    // error of the whole step is logged and the cycle goes on.
    void SyncRows(const QString &request, TSyncKind kind, TStoreRow storeRow);
    // Stores every row through storeRow inside one durable transaction; returns the ids of the stored rows.
    QList<qint64> StoreRows(const TRestJsonBean &bean, TStoreRow storeRow);
    void SetSynTag(TSyncKind kind, const QList<qint64> &ids);
    void StoreHead(TOrderRowStore &store, const TCloudRow &row, const TRestJsonBean &bean);
    void StoreBody(TOrderRowStore &store, const TCloudRow &row, const TRestJsonBean &bean);
    void StorePayment(TOrderRowStore &store, const TCloudRow &row, const TRestJsonBean &bean);
    // One step of a row ("H", "B" or "L"): a value that does not convert or a refused statement is logged with the
    // prefix (and the answer's text after a refused statement when withAnswer) and stops the row.
    template <class Step>
    void RowStep(const TCloudRow &row, QChar kind, const QString &prefix, Step step,
                 const TRestJsonBean *withAnswer = nullptr);
    // Logs the refusal of a row unless that row's refusal was logged within the hour; true when logged.
    bool LogRefusal(const QString &rowKey, const QString &text);
    bool PauseUnlessStopped(int ms);

    // The connection of the calling thread: the thread's own while it runs.
    QSqlDatabase Db() const;

    TSyncWatchdog &watchdog_;
    const TLoginSnapshot FLogin;
    QHash<QString, QDateTime> refusalsLogged_; // row ("H", "B" or "L" and its id) -> when its refusal was logged
};
