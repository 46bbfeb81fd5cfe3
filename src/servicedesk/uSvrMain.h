#pragma once

#include "PrintPassRunner.h"
#include "SyncWatchdog.h"
#include "dmPrintHealthReader.h"

#include <QMainWindow>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QThreadPool>
#include <QTimer>

#include <functional>

class QLabel;
class QPushButton;
class QMenu;
class QTableWidget;
class TSysOrderThread;
class IPrintPasses;
class TStopChannel;

// The service desk's main window: hidden in the notification area, it runs the print tick (both print passes and
// the watchdog of the order sync), the settings tick (the login reloaded from t_system while the cashier desk runs)
// and the clean tick (paid orders marked finished).
//
// The window only schedules: the print passes and the clean work run on workers, so the window, the tray menu and
// the stop channel answer while a printer times out or the cloud is slow. Besides the print tick, a run of the
// passes is woken when a stored head becomes due. No lock is held across printer or network I/O or a notice.
//
// The window and the tray tip show the print health (what waits for paper and since when, each printer's last
// success and failure, the day's median from arrival to paper), read on a worker at the print tick's pace and after
// every run of the passes. When a row has waited longer than printing/alert_after_s, the tray warns once; it warns
// again only after nothing was overdue in between.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    // How the window reaches the rest of the station; the program passes the real ones.
    struct TServices {
        std::function<bool()> cashierDeskRunning; // is a process "DUKAPO" running
        std::function<void()> reloadLoginData;    // t_system into SysInfo
        std::function<void()> trimWorkingSet;
        // Run on the print worker before the passes: is the database still writable (see TDbWriteWatch).
        std::function<void()> checkDatabase;
    };

    TfrmMain(IPrintPasses &passes, TServices services, QWidget *parent = nullptr);
    ~TfrmMain() override;

    // The three ticks and the commands, as the timers, menus and buttons run them.
    void TimerRefreshTimer();
    void Timer1Timer();
    void TimerCleanTimer();
    void btn1Click();
    void N6Click();
    void N11Click();
    // The About box; its "检查更新" starts a release check that answers even when this is the newest release.
    void AboutClick();
    // The stop message: stop the sync thread, close the database, end without a question.
    void StopSequence();

    QString statusText() const;
    // Reads the print health again (on its worker); the window and the tray tip show it when it comes.
    void RefreshHealth();
    const TPrintHealth &health() const { return health_; }
    bool healthReading() const { return healthReader_.busy(); }
    QString healthTip() const { return healthTip_; }
    // The figures as the window shows them: waiting, oldest, median; and the printer table.
    QLabel *waitingPane() const { return waitingPane_; }
    QLabel *oldestPane() const { return oldestPane_; }
    QLabel *medianPane() const { return medianPane_; }
    QTableWidget *printerTable() const { return printerTable_; }
    bool hasSyncThread() const { return !FSynThread.isNull(); }
    // A print run is under way on the print worker.
    bool printing() const { return runner_.busy(); }
    // Waits for the clean work handed to its worker (for tests and an orderly end).
    bool waitForCleanWork(int msecs) { return cleanWorker_.waitForDone(msecs); }
    TSyncWatchdog &watchdog() { return watchdog_; }
    QTimer TimerRefresh;
    QTimer Timer1;
    QTimer TimerClean;
    // Single shot: a run of the passes when the next stored head becomes due.
    QTimer wakeTimer;
    // The print health is read again at the print tick's pace, also while a long run of the passes goes on.
    QTimer healthTimer;

    // A message in the notification area (printer names not set up, printer trouble).
    void showTrayMessage(const QString &title, const QString &text);

    // The text of the status pane after a print tick of e milliseconds.
    static QString PrintTimeText(qint64 elapsedMs);

signals:
    // Emitted when the program is to end (exit command confirmed, stop message).
    void terminateRequested();
    // The window and the tray tip show a print health just read.
    void healthShown();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildWindow();
    void BuildTray();
    QWidget *BuildHealthBox(QWidget *parent);
    void ShowHealth(const TPrintHealth &health);
    bool WatchdogFires();
    void RunPasses();
    void PassesFinished(qint64 elapsedMs, const QDateTime &nextDue);
    void StartSyncThread();
    void StopSyncThread(const QString &logPrefix);
    void SetPictures(const QString &file);
    void SetStatus(const QString &text);
    void CloseDatabase(const QString &logPrefix);

    IPrintPasses &passes_;
    TServices services_;
    TSyncWatchdog watchdog_;
    QPointer<TSysOrderThread> FSynThread;
    QLabel *Image1 = nullptr;
    QLabel *Image2 = nullptr;
    QPushButton *btn1 = nullptr;
    QLabel *statuspan = nullptr;
    QLabel *clockPane = nullptr;
    QTimer clockTimer_;
    QSystemTrayIcon *tray_ = nullptr;
    QMenu *trayMenu_ = nullptr;
    QLabel *waitingPane_ = nullptr;
    QLabel *oldestPane_ = nullptr;
    QLabel *medianPane_ = nullptr;
    QTableWidget *printerTable_ = nullptr;
    TPrintHealth health_;
    QString healthTip_;
    bool overdueWarned_ = false; // the tray has warned; cleared once nothing is overdue
    TPrintHealthReader healthReader_;
    QThreadPool cleanWorker_;
    // Last: a run under way ends before anything it uses goes.
    TPrintPassRunner runner_;
};
