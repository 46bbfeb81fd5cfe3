/*
 * Implements the main window as a scheduler. Timers drive the print tick, the settings tick and
 * the clean tick, and a single-shot wake timer adds a print run when the next bill head falls due.
 * Print runs go through the runner to its worker and come back in PassesFinished, which shows the
 * time taken, asks for a fresh health read and restarts the print tick that stopped itself. Health
 * reads return in ShowHealth, which fills the panes, the table and the tray tip and warns when a
 * row is overdue. The settings tick and the watchdog start and replace the sync thread.
 */
#include "uSvrMain.h"

#include "Clock.h"
#include "PrintDispatch.h"
#include "PrintHealthTexts.h"
#include "Prompts.h"
#include "StationSettings.h"
#include "dmPrintQueue.h"
#include "dmPub.h"
#include "frm_DlgUpgrade.h"
#include "uSynOrderDataThread.h"
#include "utFunctions.h"
#include "utSystemConst.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace {
const QString WindowCaption = QStringLiteral("青禾收银打印服务台");
const QString ApplicationTitle = QStringLiteral("青禾收银打印控制台");
// This is also the health read's pace and the upper bound of a wake delay, so a woken run never
// waits longer than the next tick would.
constexpr int PrintTickMs = 6000;
constexpr int SettingsTickMs = 60000;
// With a 6000 ms tick, 20 ticks without a new sync cycle is 120 s; the print tick then replaces
// the sync thread and warns of the network.
constexpr int WatchdogTicks = 20;
// A woken run comes this long after the head's due second, so that the passes see it due.
constexpr int WakeMarginMs = 50;
constexpr int WindowWidth = 460;
constexpr int PrinterRowsShown = 4;
} // namespace

TfrmMain::TfrmMain(IPrintPasses &passes, TServices services, QWidget *parent)
    : QMainWindow(parent), passes_(passes), services_(std::move(services)) {
    // FormCreate: the watchdog count is 0 and no thread runs; the lock exists before anything can start one.
    BuildWindow();
    BuildTray();

    TimerRefresh.setInterval(PrintTickMs);
    Timer1.setInterval(SettingsTickMs);
    connect(&TimerRefresh, &QTimer::timeout, this, &TfrmMain::TimerRefreshTimer);
    connect(&Timer1, &QTimer::timeout, this, &TfrmMain::Timer1Timer);
    connect(&TimerClean, &QTimer::timeout, this, &TfrmMain::TimerCleanTimer);
    wakeTimer.setSingleShot(true);
    connect(&wakeTimer, &QTimer::timeout, this, &TfrmMain::RunPasses);
    connect(&runner_, &TPrintPassRunner::started, this, [this] { SetStatus(QStringLiteral("正在加载打印..")); });
    connect(&runner_, &TPrintPassRunner::finished, this, &TfrmMain::PassesFinished);
    // With a single thread, a clean tick that comes while the previous clean work still runs is
    // queued behind it and never run beside it.
    cleanWorker_.setMaxThreadCount(1);
    healthTimer.setInterval(PrintTickMs);
    connect(&healthTimer, &QTimer::timeout, this, &TfrmMain::RefreshHealth);
    connect(&healthReader_, &TPrintHealthReader::ready, this, &TfrmMain::ShowHealth);

    // Converts minutes to milliseconds, 30 giving 1 800 000; with CleanMins 0 the interval is 0
    // and the clean tick is not started here.
    TimerClean.setInterval(SysInfo.CleanMins * 60000);
    if (SysInfo.autoClean && TimerClean.interval() > 0)
        TimerClean.start();

    // Runs the settings tick at once, so a sync thread can start now rather than after the first
    // minute.
    Timer1Timer();
    TimerRefresh.start();
    Timer1.start();
    healthTimer.start();
    // Reads the health now instead of after the first 6 s interval, so the panes are filled from
    // the start.
    RefreshHealth();
    SetStatus(TimerRefresh.isActive() ? QStringLiteral("服务正在运行..") : QStringLiteral("服务已停止运行.."));
}

TfrmMain::~TfrmMain() {
    StopSyncThread(QStringLiteral("退出时出错"));
}

void TfrmMain::BuildWindow() {
    setWindowTitle(WindowCaption);
    setWindowIcon(QIcon(QString(SysInfo.Path) + QStringLiteral("img/tray.png")));

    auto *service = menuBar()->addMenu(QStringLiteral("服务"));
    service->setObjectName(QStringLiteral("N1"));
    // Opening the service menu refreshes the service; its item "刷新" has nothing of its own to do.
    connect(service, &QMenu::aboutToShow, this, &TfrmMain::btn1Click);
    service->addAction(QStringLiteral("刷新"));
    service->addAction(QStringLiteral("退出"), this, &TfrmMain::N6Click);
    auto *help = menuBar()->addMenu(QStringLiteral("帮助"));
    help->addAction(QStringLiteral("关于"), this, &TfrmMain::AboutClick);

    auto *central = new QWidget(this);
    auto *group = new QGroupBox(QStringLiteral("运行状态"), central);
    Image1 = new QLabel(group);
    Image2 = new QLabel(group);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image2->setObjectName(QStringLiteral("Image2"));
    btn1 = new QPushButton(QStringLiteral("刷新"), group);
    btn1->setObjectName(QStringLiteral("btn1"));
    connect(btn1, &QPushButton::clicked, this, &TfrmMain::btn1Click);
    auto *grid = new QGridLayout(group);
    grid->addWidget(Image1, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("自动检测打印"), group), 0, 1);
    grid->addWidget(Image2, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("自动同步数据"), group), 1, 1);
    grid->addWidget(btn1, 0, 2, 2, 1, Qt::AlignCenter);
    grid->setColumnStretch(1, 1);
    auto *layout = new QVBoxLayout(central);
    layout->addWidget(group);
    layout->addWidget(BuildHealthBox(central));
    setCentralWidget(central);

    statusBar()->addWidget(new QLabel(QStringLiteral("状态："), this));
    statuspan = new QLabel(this);
    statuspan->setObjectName(QStringLiteral("statuspan"));
    statusBar()->addWidget(statuspan, 1);
    clockPane = new QLabel(this);
    statusBar()->addPermanentWidget(clockPane);
    auto showClock = [this] { clockPane->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))); };
    connect(&clockTimer_, &QTimer::timeout, this, showClock);
    showClock();
    clockTimer_.start(1000);

    SetPictures(QStringLiteral("img/start.png"));
    // The height comes from the finished layout's hint, so this must follow every pane; the fixed
    // size also stops resizing.
    setFixedSize(WindowWidth, sizeHint().height());
}

QWidget *TfrmMain::BuildHealthBox(QWidget *parent) {
    auto *box = new QGroupBox(QStringLiteral("打印状况"), parent);
    auto *form = new QFormLayout;
    auto addFigure = [box, form](const QString &caption) {
        auto *value = new QLabel(box);
        auto *label = new QLabel(caption, box);
        label->setBuddy(value);
        // Drops the trailing colon, so the caption 待打印： gives the accessible name 待打印.
        value->setAccessibleName(caption.chopped(1));
        form->addRow(label, value);
        return value;
    };
    waitingPane_ = addFigure(QStringLiteral("待打印："));
    oldestPane_ = addFigure(QStringLiteral("最久等待："));
    medianPane_ = addFigure(QStringLiteral("今日下单到出纸（中位数）："));
    printerTable_ = new QTableWidget(0, 4, box);
    printerTable_->setObjectName(QStringLiteral("printerTable"));
    printerTable_->setAccessibleName(QStringLiteral("打印机"));
    printerTable_->setHorizontalHeaderLabels(
        {QStringLiteral("打印机"), QStringLiteral("待打印"), QStringLiteral("最近成功"), QStringLiteral("最近失败")});
    printerTable_->verticalHeader()->hide();
    printerTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    printerTable_->setSelectionMode(QAbstractItemView::NoSelection);
    printerTable_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    printerTable_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    const int rowHeight = printerTable_->verticalHeader()->defaultSectionSize();
    // The header height, four default rows and the frame on both sides, so four rows fit inside
    // the frame.
    printerTable_->setFixedHeight(printerTable_->horizontalHeader()->sizeHint().height() +
                                  PrinterRowsShown * rowHeight + 2 * printerTable_->frameWidth());
    auto *layout = new QVBoxLayout(box);
    layout->addLayout(form);
    layout->addWidget(printerTable_);
    return box;
}

void TfrmMain::RefreshHealth() {
    healthReader_.request(QString(SysInfo.admin), PrintSwitchesInForce());
}

void TfrmMain::ShowHealth(const TPrintHealth &health) {
    using namespace PrintHealthTexts;
    health_ = health;
    const QDateTime now = Now();
    waitingPane_->setText(Waiting(health));
    oldestPane_->setText(Oldest(health, now));
    medianPane_->setText(Median(health));
    // The row count follows the printers of this read; each cell gets a new item, replacing the
    // previous read's.
    printerTable_->setRowCount(int(health.printers.size()));
    for (int row = 0; row < health.printers.size(); ++row) {
        const TPrinterHealth &printer = health.printers.at(row);
        // The waiting column counts bills and kitchen tickets together, so 1 bill and 2 tickets
        // show 3.
        const QString cells[] = {printer.printer, QString::number(printer.bills + printer.tickets),
                                 When(printer.lastSuccess, now), When(printer.lastFailure, now)};
        for (int column = 0; column < 4; ++column) {
            auto *item = new QTableWidgetItem(cells[column]);
            if (column == 1)
                item->setTextAlignment(Qt::AlignCenter);
            if (column == 3 && !printer.lastFailureReason.isEmpty())
                item->setToolTip(printer.lastFailureReason);
            printerTable_->setItem(row, column, item);
        }
    }
    healthTip_ = Tip(WindowCaption, health, now);
    // Without a notification area there is no tray icon; the tip is only stored for healthTip().
    if (tray_)
        tray_->setToolTip(healthTip_);

    const int alertAfter = Settings().alertAfterSecs;
    // A read is overdue when some printer has a row that has waited longer than alertAfter
    // seconds.
    const bool overdue = !health.overduePrinter(now, alertAfter).isEmpty();
    oldestPane_->setStyleSheet(overdue ? QStringLiteral("color: #c00000; font-weight: bold;") : QString());
    // Warns on the first overdue read only: reads that are overdue, overdue, clear, overdue give
    // two warnings, at the first read and the fourth.
    if (!overdue) {
        overdueWarned_ = false;
    } else if (!overdueWarned_) {
        overdueWarned_ = true;
        Prompts().notify(WindowCaption, Alert(health, now, alertAfter));
    }
    emit healthShown();
}

void TfrmMain::BuildTray() {
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return; // no notification area: the desk runs with its window hidden
    tray_ = new QSystemTrayIcon(windowIcon(), this);
    tray_->setToolTip(WindowCaption);
    trayMenu_ = new QMenu(this);
    trayMenu_->addAction(QStringLiteral("服务界面"), this, &TfrmMain::N11Click);
    trayMenu_->addSeparator();
    trayMenu_->addAction(QStringLiteral("刷新服务"), this, &TfrmMain::btn1Click);
    trayMenu_->addSeparator();
    trayMenu_->addAction(QStringLiteral("退出服务"), this, &TfrmMain::N6Click);
    tray_->setContextMenu(trayMenu_);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            N11Click();
    });
    tray_->show();
}

void TfrmMain::showTrayMessage(const QString &title, const QString &text) {
    if (tray_)
        tray_->showMessage(title, text, QSystemTrayIcon::Warning, 10000);
}

void TfrmMain::SetPictures(const QString &file) {
    const QPixmap picture(QString(SysInfo.Path) + file);
    Image1->setPixmap(picture);
    Image2->setPixmap(picture);
}

void TfrmMain::SetStatus(const QString &text) {
    statuspan->setText(text);
}

QString TfrmMain::statusText() const {
    return statuspan->text();
}

QString TfrmMain::PrintTimeText(qint64 elapsedMs) {
    // Up to one second the time is shown in milliseconds, 850 giving [用时850毫秒]; above that it is
    // in whole seconds, with 1500 and 2500 both giving 2.
    if (elapsedMs <= 1000)
        return QStringLiteral("打印加载完成[用时") + QString::number(elapsedMs) + QStringLiteral("毫秒]");
    // Whole seconds, a half going to the even neighbour.
    const double seconds = std::nearbyint(double(elapsedMs) / 1000.0);
    return QStringLiteral("打印加载完成[用时") + QString::number(qint64(seconds)) + QStringLiteral("秒]");
}

void TfrmMain::StartSyncThread() {
    try {
        // The thread gets the shared watchdog and the login in force now.
        auto *thread = new TSysOrderThread(watchdog_, CurrentLogin());
        FSynThread = thread;
        thread->start();
    } catch (const std::exception &e) {
        // If making or starting the thread throws, no thread is kept; the next settings tick or
        // the watchdog tries again.
        FSynThread = nullptr;
        WriteLog(QString::fromUtf8(e.what()), true);
    }
}

void TfrmMain::StopSyncThread(const QString &logPrefix) {
    if (!FSynThread)
        return;
    try {
        // Asked to stop and forgotten: the thread ends by itself and frees itself; nobody waits for it.
        FSynThread->Stop();
    } catch (const std::exception &e) {
        WriteLog(logPrefix + QString::fromUtf8(e.what()), true);
    }
    // Forgotten at once so that the next start makes a new thread; the QPointer would also turn
    // null when the thread deletes itself.
    FSynThread = nullptr;
}

void TfrmMain::Timer1Timer() {
    // While the cashier desk does not run, the login is not reloaded and no sync thread is started
    // or replaced; a running one keeps going.
    if (!services_.cashierDeskRunning())
        return;
    services_.reloadLoginData();
    // The thread keeps the login it was made with; after a new login at the cashier desk a thread with the new
    // one takes over.
    const TLoginSnapshot login = CurrentLogin();
    // Only a change of cloud address or admin replaces the thread; other login fields do not.
    if (FSynThread && (FSynThread->login().Url != login.Url || FSynThread->login().admin != login.admin))
        StopSyncThread(QStringLiteral("重置线程出错"));
    if (!FSynThread)
        StartSyncThread();
}

bool TfrmMain::WatchdogFires() {
    QMutexLocker hold(&watchdog_.lock);
    // The twentieth tick since the last reset fires and sets the count back to 0, so the next
    // firing needs another twenty.
    if (++watchdog_.count < WatchdogTicks)
        return false;
    watchdog_.count = 0;
    return true;
}

void TfrmMain::TimerRefreshTimer() {
    // Switched on again when the run it asks for has ended.
    TimerRefresh.stop();
    if (WatchdogFires()) {
        // The stuck thread is only asked to stop; a new one with the current login takes over at
        // once.
        StopSyncThread(QStringLiteral("重置线程出错"));
        StartSyncThread();
        ShowWarning(QStringLiteral("网络延时较长，请检查网络！"));
    }
    RunPasses();
}

void TfrmMain::RunPasses() {
    // Read on the window thread and captured by value, so a run keeps the switches that were in
    // force when it was asked for.
    const auto [bills, tickets] = PrintSwitchesInForce();
    runner_.request([this, bills, tickets]() -> std::optional<QDateTime> {
        if (services_.checkDatabase)
            services_.checkDatabase();
        if (bills)
            passes_.doPrintBill();
        if (tickets)
            passes_.doPrintCookBill();
        // Only the bill pass reports the next due head; with bills off nothing is returned and no
        // wake is set.
        return bills ? passes_.nextBillDue() : std::nullopt;
    });
}

void TfrmMain::PassesFinished(qint64 elapsedMs, const QDateTime &nextDue) {
    SetStatus(PrintTimeText(elapsedMs));
    RefreshHealth();
    // Restarted only if nothing else started it meanwhile; starting an active timer would reset
    // its interval.
    if (!TimerRefresh.isActive())
        TimerRefresh.start();
    if (nextDue.isValid())
        wakeTimer.start(int(std::clamp<qint64>(Now().msecsTo(nextDue) + WakeMarginMs, 0, PrintTickMs)));
}

void TfrmMain::TimerCleanTimer() {
    const bool localModes = SysInfo.LoginModel != lmCloudService;
    const int cleanMins = SysInfo.CleanMins;
    cleanWorker_.start([localModes, cleanMins] {
        try {
            if (localModes)
                FinishPaidOrders(DmConn().connection(), cleanMins);
            else
                TPrintDispatch::NetSetFinish(QStringLiteral("0000000"));
        } catch (const std::exception &e) {
            WriteLog(QString::fromUtf8(e.what()), true);
        }
    });
    services_.trimWorkingSet();
}

void TfrmMain::btn1Click() {
    SetStatus(QStringLiteral("停止中.."));
    SetPictures(QStringLiteral("img/stop.png"));
    // Runs the settings tick first, then drops whichever sync thread there is; a later settings
    // tick or the watchdog starts the next one.
    Timer1Timer();
    StopSyncThread(QStringLiteral("重置线程出错"));
    TimerRefresh.start();
    if (TimerClean.interval() > 0)
        TimerClean.start();
    Timer1.start();
    QApplication::processEvents();
    SetPictures(QStringLiteral("img/start.png"));
    SetStatus(TimerRefresh.isActive() ? QStringLiteral("刷新成功..") : QStringLiteral("服务已停止.."));
}

void TfrmMain::N6Click() {
    // Only the confirming answer to the modal exit question goes on; anything else leaves the desk
    // running.
    if (ShowMsgBox(QStringLiteral("是否退出系统？"), ApplicationTitle, 0x4 | 0x100) != 6)
        return;
    // The sync thread is stopped before the database it writes to is closed.
    StopSyncThread(QStringLiteral("v退出系统错误"));
    CloseDatabase(QStringLiteral("v退出系统错误"));
    emit terminateRequested();
}

void TfrmMain::StopSequence() {
    StopSyncThread(QStringLiteral("退出时出错"));
    CloseDatabase(QStringLiteral("退出时出错"));
    emit terminateRequested();
}

void TfrmMain::CloseDatabase(const QString &logPrefix) {
    try {
        DmConn().Conn.close();
    } catch (const std::exception &e) {
        // Logged under the caller's prefix; the caller still asks for the end.
        WriteLog(logPrefix + QString::fromUtf8(e.what()), true);
    }
}

void TfrmMain::N11Click() {
    RefreshHealth();
    showNormal();
    raise();
    activateWindow();
}

void TfrmMain::closeEvent(QCloseEvent *event) {
    // Closing the window only hides it: the desk keeps printing in the notification area.
    hide();
    event->ignore();
}

void TfrmMain::AboutClick() {
    QMessageBox about(QMessageBox::Information, QStringLiteral("关于"),
                      ApplicationTitle + QStringLiteral("\n版本 ") + GetAppVersion() + QString(SysInfo.sysCompile),
                      QMessageBox::NoButton, this);
    QPushButton *check = about.addButton(QStringLiteral("检查更新"), QMessageBox::ActionRole);
    about.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    about.exec();
    // Only the 检查更新 button starts the check; 确定 or closing the box does nothing more.
    if (about.clickedButton() == check)
        StartManualUpgradeCheck(this, ApplicationTitle);
}
