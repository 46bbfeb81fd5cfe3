#pragma once

#include "SyncWatchdog.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

#include <functional>

class QLabel;
class QPushButton;
class QMenu;
class TSysOrderThread;
class IPrintPasses;
class TStopChannel;

// The service desk's main window: hidden in the notification area, it runs the print tick (both print passes and
// the watchdog of the order sync), the settings tick (the login reloaded from t_system while the cashier desk runs)
// and the clean tick (paid orders marked finished).
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    // How the window reaches the rest of the station; the program passes the real ones.
    struct TServices {
        std::function<bool()> cashierDeskRunning; // is a process "DUKAPO" running
        std::function<void()> reloadLoginData;    // t_system into SysInfo
        std::function<void()> trimWorkingSet;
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
    // The stop message: stop the sync thread, close the database, end without a question.
    void StopSequence();

    QString statusText() const;
    bool hasSyncThread() const { return !FSynThread.isNull(); }
    TSyncWatchdog &watchdog() { return watchdog_; }
    QTimer TimerRefresh;
    QTimer Timer1;
    QTimer TimerClean;

    // A message in the notification area (printer names not set up, printer trouble).
    void showTrayMessage(const QString &title, const QString &text);

    // The text of the status pane after a print tick of e milliseconds.
    static QString PrintTimeText(qint64 elapsedMs);

signals:
    // Emitted when the program is to end (exit command confirmed, stop message).
    void terminateRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildWindow();
    void BuildTray();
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
};
