/*
 * Main window of the cashier station: tool bar, tab pages for the board, the new, printed and paid
 * order lists and an optional print journal, and a status bar. TimerRefresh fires every 5 s. In
 * cloud modes it hands a room-status request to the worker thread and reads the latest answer from
 * the shared slot; in local modes it reads the database. Either way the tiles go to the board
 * model, the counters are shown and the service desk is restarted if it stopped. Print, checkout,
 * edit and view all take their order from SelectedOrder, according to the current tab. Their
 * dialogs come from TDeskServices, and a missing service gives a "not yet provided" warning.
 */
#include "uMain.h"

#include "BoardRead.h"
#include "Clock.h"
#include "OffScreen.h"
#include "OrderListModel.h"
#include "Prompts.h"
#include "RoomBoardView.h"
#include "UnitRefreshRoomThread.h"
#include "dmPub.h"
#include "frm_About.h"
#include "frm_DlgSelectBook.h"
#include "frm_TableSelect.h"
#include "uCloudActions.h"
#include "uHTTPS.h"
#include "uRestJsonBean.h"
#include "utFunctions.h"
#include "utSystemConst.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <atomic>
#include <exception>

namespace {

// Set only by the manual check in the About dialog. upgradeMessage clears it with exchange, so the
// "already latest" box appears only after that check, not after the automatic one at start.
std::atomic<bool> manualCheckRequested{false};

const QString kAppTitle = QStringLiteral("青禾收银打印台");

// Pictures are looked up under "img/" appended directly to SysInfo.Path.
QString PictureFolder() {
    return SysInfo.Path.get() + QStringLiteral("img/");
}

// An unknown login model leaves the model pane blank.
QString ModelName(int model) {
    switch (model) {
    case lmCloudService:
        return QStringLiteral("云服务模式");
    case lmCloudView:
        return QStringLiteral("云查看模式");
    case lmLocalData:
        return QStringLiteral("本地数据模式");
    case lmLocalView:
        return QStringLiteral("本地查看模式");
    }
    return {};
}

// Both cloud modes refresh through the worker thread; the others read the local database.
bool CloudModel() {
    return SysInfo.LoginModel == lmCloudService || SysInfo.LoginModel == lmCloudView;
}

// The font is taken by value, so the caller's font is left unchanged.
QFont Bigger(QFont font, int pointSize, bool bold = false) {
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}

// A flat button that reads like a label: the counters of the right panel.
QPushButton *CounterButton(const QString &name, QWidget *parent) {
    // Flat and left-aligned so it reads as counter text, yet a click still sets the board filter.
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setMinimumHeight(36);
    button->setFont(Bigger(button->font(), 12));
    button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding-left: 6px; }"));
    return button;
}

// The order that a board entry stands for.
TOrderRef OrderOfTile(const TRoomTile &tile) {
    // Board entries carry no id, date or paid amount; only orders taken from a list row fill
    // those.
    TOrderRef order;
    order.billNo = tile.billno;
    order.tableNum = tile.tableNum;
    order.amount = tile.amount;
    order.status = tile.status;
    order.print = tile.print;
    order.operatorName = tile.username;
    return order;
}

} // namespace

bool TfrmMain::ManualCheckRequested() {
    return manualCheckRequested;
}

TfrmMain::TfrmMain(TDeskServices services, std::function<QString(const QString &)> fetch, QWidget *parent)
    : QMainWindow(parent), services_(std::move(services)), slot_(std::make_shared<TRoomStatusSlot>()) {
    setObjectName(QStringLiteral("frmMain"));
    setFont(Bigger(font(), 11));
    BuildToolBar();
    // The tool bar is built first, because the tab widget and the pages take their fonts from the
    // window.
    mainPgCtrl = new QTabWidget(this);
    mainPgCtrl->setFont(Bigger(font(), 13));
    mainPgCtrl->tabBar()->setMinimumHeight(44);
    // Double-clicks on the tab bar reach eventFilter, which leaves full screen.
    mainPgCtrl->tabBar()->installEventFilter(this);
    setCentralWidget(mainPgCtrl);
    BuildBoardPage();
    // lists_, grids_ and footers_ are indexed page - 1, so the list pages must be added in this
    // order right after the board page.
    BuildOrderPage(pgNew, QStringLiteral("新订单列表"));
    BuildOrderPage(pgPrinted, QStringLiteral("已打印订单列表"));
    BuildOrderPage(pgPaid, QStringLiteral("已收款订单列表"));
    // The journal tab exists only when the service provides it; btnrefreshClick then calls refresh
    // on it.
    if (services_.printJournal) {
        journal_ = services_.printJournal(mainPgCtrl);
        mainPgCtrl->addTab(journal_, QStringLiteral("打印日志"));
    }
    BuildStatusBar();
    connect(mainPgCtrl, &QTabWidget::currentChanged, this, &TfrmMain::mainPgCtrlChange);

    // FormCreate: the board is open and empty, the clean tick set, the shared slot made, the manual check cleared.
    TimerRefresh.setInterval(5000);
    connect(&TimerRefresh, &QTimer::timeout, this, &TfrmMain::TimerRefreshTimer);
    // CleanMins is clamped to at least one minute: 0 gives 60000 ms.
    TimerClean.setInterval(std::max(1, int(SysInfo.CleanMins)) * 60000);
    connect(&TimerClean, &QTimer::timeout, this, &TfrmMain::TimerCleanTimer);
    // Paid tables are cleaned automatically only when autoClean is set.
    if (SysInfo.autoClean)
        TimerClean.start();
    manualCheckRequested = false;
    // The worker and the window share slot_: the worker leaves answers there and RefreshCloudBoard
    // takes them.
    refreshThread_ = new TRefreshRoomThread(slot_, std::move(fetch));
    refreshThread_->start();

    // The clock ticks every second but shows only minutes. The first call fills it before the
    // first tick.
    auto showTime = [this] { clockPane->setText(Now().toString(QStringLiteral("yyyy-MM-dd HH:mm"))); };
    showTime();
    clockTimer_.setInterval(1000);
    connect(&clockTimer_, &QTimer::timeout, this, showTime);
    clockTimer_.start();
}

TfrmMain::~TfrmMain() {
    // The worker may be waiting on the network; it ends on its own and frees itself.
    refreshThread_->stopAndRelease();
}

QAction *TfrmMain::addTool(const QString &text, const QString &picture, void (TfrmMain::*handler)()) {
    // Each tool's icon comes from the station's img folder.
    QAction *action = ToolBar->addAction(QIcon(PictureFolder() + picture), text);
    // Queued: a handler that opens a modal dialog must not run inside the press itself (an accessibility client that
    // pressed the button waits for the press to return).
    connect(action, &QAction::triggered, this, handler, Qt::QueuedConnection);
    return action;
}

void TfrmMain::BuildToolBar() {
    ToolBar = new QToolBar(QStringLiteral("工具栏"), this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setMovable(false);
    ToolBar->setFloatable(false);
    ToolBar->setIconSize(QSize(40, 40));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar->setFont(Bigger(font(), 12));
    // Keeps the main window's standard menu, which could hide the tool bar, from opening on it.
    ToolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, ToolBar);
    addTool(QStringLiteral("退出"), QStringLiteral("tool_exit.png"), &TfrmMain::btnExitClick);
    addTool(QStringLiteral("重新登录"), QStringLiteral("tool_relogin.png"), &TfrmMain::btnatnloginClick);
    addTool(QStringLiteral("刷新数据"), QStringLiteral("tool_refresh.png"), &TfrmMain::btnrefreshClick);
    addTool(QStringLiteral("收银"), QStringLiteral("tool_checkout.png"), &TfrmMain::btncasherClick);
    addTool(QStringLiteral("打印"), QStringLiteral("tool_print.png"), &TfrmMain::btnprintClick);
    addTool(QStringLiteral("修改订单"), QStringLiteral("tool_edit.png"), &TfrmMain::btneditClick);
    addTool(QStringLiteral("会员管理"), QStringLiteral("tool_members.png"), &TfrmMain::BtnCustomerClick);
    addTool(QStringLiteral("业务报告"), QStringLiteral("tool_report.png"), &TfrmMain::btnatnreportClick);
    addTool(QStringLiteral("系统设置"), QStringLiteral("tool_settings.png"), &TfrmMain::BtnsettingClick);
    addTool(QStringLiteral("全屏"), QStringLiteral("tool_fullscreen.png"), &TfrmMain::btnFullClick);
    addTool(QStringLiteral("计算器"), QStringLiteral("tool_calculator.png"), &TfrmMain::BtnCalculatorClick);
    addTool(QStringLiteral("帮助"), QStringLiteral("tool_help.png"), &TfrmMain::BtnhelpClick);
    // Touch-sized buttons, whose accessible name is the action text.
    for (QAction *action : ToolBar->actions())
        if (QWidget *button = ToolBar->widgetForAction(action)) {
            button->setMinimumSize(84, 72);
            button->setAccessibleName(action->text());
        }
}

// Page 0: the board with the right panel beside it.
void TfrmMain::BuildBoardPage() {
    auto *page = new QWidget(mainPgCtrl);
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The proxy sits between board_ and the view. Lookups from view indexes go through
    // boardFilter_->tile, never straight to board_.
    boardFilter_ = new TRoomBoardFilter(&board_, this);
    DBCtrlGrid1 = new TRoomBoardView(boardFilter_, PictureFolder(), page);
    row->addWidget(DBCtrlGrid1, 1);
    BuildRightPanel(page);
    DBCtrlGrid1->setObjectName(QStringLiteral("DBCtrlGrid1"));
    connect(DBCtrlGrid1, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        // After the touch has been handled (the chooser is modal); a tick in between may have moved the entry.
        const QPersistentModelIndex touched(index);
        QMetaObject::invokeMethod(
            this, [this, touched] { DBCtrlGrid1Click(touched); }, Qt::QueuedConnection);
    });
    mainPgCtrl->addTab(page, QStringLiteral("台桌信息"));
}

void TfrmMain::BuildRightPanel(QWidget *host) {
    RightPanel = new QFrame(host);
    RightPanel->setObjectName(QStringLiteral("RightPanel"));
    RightPanel->setFrameShape(QFrame::StyledPanel);
    // btnRightClick switches between 185 and 15 and treats a width under 16 as collapsed.
    RightPanel->setFixedWidth(185);
    host->layout()->addWidget(RightPanel);
    auto *row = new QHBoxLayout(RightPanel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    btnRight = new QPushButton(QStringLiteral(">"), RightPanel);
    btnRight->setObjectName(QStringLiteral("btnRight"));
    btnRight->setToolTip(QStringLiteral("收起右侧面板"));
    btnRight->setFixedWidth(15);
    btnRight->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    connect(btnRight, &QPushButton::clicked, this, &TfrmMain::btnRightClick);
    row->addWidget(btnRight);

    RightContent = new QWidget(RightPanel);
    row->addWidget(RightContent, 1);
    auto *column = new QVBoxLayout(RightContent);
    column->setContentsMargins(4, 6, 4, 6);
    column->setSpacing(4);
    labSum = CounterButton(QStringLiteral("labSum"), RightContent);
    labTabSum = CounterButton(QStringLiteral("labTabSum"), RightContent);
    labRoom = CounterButton(QStringLiteral("labRoom"), RightContent);
    labFreeRoom = CounterButton(QStringLiteral("labFreeRoom"), RightContent);
    labFreeTable = CounterButton(QStringLiteral("labFreeTable"), RightContent);
    labBook = CounterButton(QStringLiteral("labBook"), RightContent);
    // Each counter sets its filter kind with no area and replaces any area filter set before.
    const QList<QPair<QPushButton *, TBoardFilter::TKind>> counters = {{labSum, TBoardFilter::All},
                                                                       {labTabSum, TBoardFilter::Tables},
                                                                       {labRoom, TBoardFilter::Rooms},
                                                                       {labFreeRoom, TBoardFilter::FreeRooms},
                                                                       {labFreeTable, TBoardFilter::FreeTables},
                                                                       {labBook, TBoardFilter::Bookings}};
    for (const auto &[button, kind] : counters) {
        column->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, kind] { setBoardFilter({kind, {}}); });
    }
    // Fills the counters with the texts of empty counts before the first refresh.
    ShowCounters({});

    AreaPanel = new QWidget(RightContent);
    AreaLayout = new QVBoxLayout(AreaPanel);
    AreaLayout->setContentsMargins(0, 6, 0, 0);
    AreaLayout->setSpacing(4);
    AreaGroup = new QButtonGroup(this);
    // Exclusive, so only one area button stays checked.
    AreaGroup->setExclusive(true);
    auto *areaScroll = new QScrollArea(RightContent);
    areaScroll->setWidget(AreaPanel);
    areaScroll->setWidgetResizable(true);
    areaScroll->setFrameShape(QFrame::NoFrame);
    areaScroll->setMinimumHeight(1); // the window may shrink to 800 x 600; the areas then scroll
    areaScroll->viewport()->setAutoFillBackground(false);
    AreaPanel->setAutoFillBackground(false);
    areaScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(areaScroll, 1);

    // The two buttons make the board view jump to its first or last entries.
    SpeedButton1 = new QPushButton(QStringLiteral("上一页"), RightContent);
    SpeedButton2 = new QPushButton(QStringLiteral("下一页"), RightContent);
    for (QPushButton *button : {SpeedButton1, SpeedButton2}) {
        button->setMinimumHeight(50);
        button->setFont(Bigger(font(), 13));
        column->addWidget(button);
    }
    connect(SpeedButton1, &QPushButton::clicked, this, &TfrmMain::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TfrmMain::SpeedButton2Click);
}

void TfrmMain::BuildOrderPage(int page, const QString &caption) {
    auto *host = new QWidget(mainPgCtrl);
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(6, 6, 6, 6);
    // The list status is the page's distance from pgNew: new 0, printed 1, paid 2.
    auto *model = new TOrderListModel(page - pgNew, this);
    auto *grid = new QTableView(host);
    grid->setObjectName(QStringLiteral("Grid%1").arg(page - 1));
    grid->setAccessibleName(caption);
    grid->setModel(model);
    // Read-only; a double-click prints the order instead (see below).
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setAlternatingRowColors(true);
    grid->verticalHeader()->setDefaultSectionSize(40);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setMinimumHeight(40);
    grid->horizontalHeader()->setSectionsClickable(true);
    // The marker stays hidden until SortList first sorts this list.
    grid->horizontalHeader()->setSortIndicatorShown(false);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setDefaultSectionSize(170);
    // Header clicks go to SortList, which picks the order itself; the view's own sorting is not
    // switched on.
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this, page](int column) { SortList(page, column); });
    connect(grid, &QTableView::doubleClicked, this, &TfrmMain::btnprintClick, Qt::QueuedConnection);

    // The same actions as buttons above the list (for the finger) and as the list's context menu.
    const bool paidList = page == pgPaid;
    // Paid list: view and reprint. New list: view, edit, checkout and print. Printed list: the
    // same with reprint.
    QList<QPair<QString, void (TfrmMain::*)()>> actions = {{QStringLiteral("查看订单"), &TfrmMain::N1Click}};
    if (!paidList)
        actions.append({{QStringLiteral("修改订单"), &TfrmMain::btneditClick},
                        {QStringLiteral("收款"), &TfrmMain::btncasherClick}});
    actions.append({page == pgNew ? QStringLiteral("打印") : QStringLiteral("重新打印"), &TfrmMain::btnprintClick});

    auto *buttons = new QHBoxLayout;
    auto *menu = new QMenu(grid);
    // Each action becomes both a button and a menu entry, and both are queued like the tool bar.
    for (const auto &[text, handler] : actions) {
        auto *button = new QPushButton(text, host);
        button->setMinimumSize(120, 48);
        connect(button, &QPushButton::clicked, this, handler, Qt::QueuedConnection);
        buttons->addWidget(button);
        connect(menu->addAction(text), &QAction::triggered, this, handler, Qt::QueuedConnection);
    }
    buttons->addStretch(1);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right-click first selects the row under the pointer, so the menu acts on that row. On
    // empty space the current row stays.
    connect(grid, &QWidget::customContextMenuRequested, this, [grid, menu](const QPoint &at) {
        const QModelIndex index = grid->indexAt(at);
        if (index.isValid())
            grid->selectRow(index.row());
        menu->popup(grid->viewport()->mapToGlobal(at));
    });

    auto *footer = new QLabel(host);
    footer->setFont(Bigger(font(), 12, true));
    column->addLayout(buttons);
    column->addWidget(grid, 1);
    column->addWidget(footer);
    lists_.append(model);
    grids_.append(grid);
    footers_.append(footer);
    mainPgCtrl->addTab(host, caption);
    // Shows zero totals until the list is first opened.
    UpdateFooter(page);
}

void TfrmMain::BuildStatusBar() {
    QStatusBar *bar = statusBar();
    bar->setFont(Bigger(font(), 11));
    statususername = new QLabel(QStringLiteral("操作员："), bar);
    statuspan = new QLabel(bar);
    statuspan->setObjectName(QStringLiteral("statuspan"));
    spnModel = new QLabel(bar);
    netPicture = new QLabel(bar);
    netPicture->setFixedSize(24, 24);
    netPicture->setScaledContents(true);
    netspan = new QLabel(bar);
    statusPrint = new QLabel(QStringLiteral("打印机状态"), bar);
    statusPrint->setObjectName(QStringLiteral("statusPrint"));
    // Double-clicks on the printer pane reach eventFilter and restart the printer monitor.
    statusPrint->installEventFilter(this);
    clockPane = new QLabel(bar);
    bar->addWidget(statususername);
    bar->addWidget(statuspan, 1);
    bar->addPermanentWidget(spnModel);
    bar->addPermanentWidget(netPicture);
    bar->addPermanentWidget(netspan);
    bar->addPermanentWidget(statusPrint);
    bar->addPermanentWidget(clockPane);
    for (QLabel *pane : {statususername, spnModel, netspan, statusPrint, clockPane})
        pane->setContentsMargins(8, 2, 8, 2);
}

// ---- showing, refresh, watchdog ----

void TfrmMain::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    // Runs FormShow once, on the first non-spontaneous show; shows from the window system, such as
    // restoring from minimized, are ignored.
    if (!event->spontaneous() && !shownOnce_) {
        shownOnce_ = true;
        FormShow();
    }
}

void TfrmMain::FormShow() {
    // Only the first three characters of the version show: "2.1.5" gives "2.1".
    setWindowTitle(QStringLiteral("青禾收银打印管理软件 ") + GetAppVersion().left(3));
    spnModel->setText(ModelName(SysInfo.LoginModel));
    board_.setGil(SysInfo.gil);
    {
        // Blocked so the move to the board does not fire mainPgCtrlChange and a second refresh.
        const QSignalBlocker quiet(mainPgCtrl);
        mainPgCtrl->setCurrentIndex(pgBoard);
    }
    // The board is refreshed before the area buttons are built and again after. In cloud modes,
    // the second pass can pick up an answer to the request the first one made.
    TimerRefreshTimer();
    LoadAreaButtons();
    statususername->setText(QStringLiteral("操作员：") + SysInfo.UserName.get());
    TimerRefreshTimer();
    // The timer starts only here, so no periodic refresh runs before the first show.
    TimerRefresh.start();
    if (services_.startPrinterMonitor)
        services_.startPrinterMonitor(statusPrint);
    if (services_.startUpgradeCheck)
        startUpgradeCheck();
}

void TfrmMain::LoadAreaButtons() {
    // Old area buttons are removed first, because FormShow runs again after a relogin.
    for (QAbstractButton *button : AreaGroup->buttons()) {
        AreaGroup->removeButton(button);
        delete button;
    }
    auto addArea = [this](const QString &caption, const QString &tag, const TBoardFilter &filter) {
        auto *button = new QPushButton(caption, AreaPanel);
        button->setCheckable(true);
        button->setMinimumHeight(48);
        button->setProperty("tag", tag);
        AreaGroup->addButton(button);
        AreaLayout->addWidget(button);
        // The filter is captured by value, so each button keeps its own area.
        connect(button, &QPushButton::clicked, this, [this, filter] { setBoardFilter(filter); });
        return button;
    };
    QPushButton *all = addArea(QStringLiteral("全部"), QStringLiteral("all"), {TBoardFilter::All, {}});
    QStringList areas;
    // A failed query is logged. areas stays empty, the panel is hidden and the board is left
    // unfiltered.
    try {
        QSqlQuery query = DmConn().Exec(QStringLiteral("SELECT DISTINCT area FROM t_room WHERE userno = :userno"),
                                        {{QStringLiteral("userno"), SysInfo.UserCode.get()}});
        while (query.next())
            areas.append(query.value(0).toString());
    } catch (const std::exception &error) {
        WriteLog(QString::fromUtf8(error.what()), true);
    }
    // Buttons appear only for two or more distinct areas. An empty area becomes the "未分区" button,
    // which shows entries with no area.
    if (areas.size() > 1) {
        for (const QString &area : areas) {
            if (area.isEmpty())
                addArea(QStringLiteral("未分区"), QString(), {TBoardFilter::NoArea, {}});
            else
                addArea(area, area, {TBoardFilter::Area, area});
        }
        // "全部" starts checked, matching the unfiltered board.
        all->setChecked(true);
    }
    AreaLayout->addStretch(1);
    AreaPanel->setVisible(areas.size() > 1);
}

void TfrmMain::TimerRefreshTimer() {
    // Stopping first and starting again afterwards measures the next 5 s from the end of this
    // refresh.
    TimerRefresh.stop();
    if (CloudModel())
        RefreshCloudBoard();
    else
        RefreshLocalBoard();
    TimerRefresh.start();
}

void TfrmMain::RefreshCloudBoard() {
    refreshThread_->request(GetRoomStatusRequest(CurrentLogin()));
    // Takes whatever the worker has left in the slot, with the status text and the current failure
    // count.
    const TRoomStatusSlot::TTaken taken = slot_->take();
    SetStatus(taken.statusText);
    // The network is shown as faulty once the failure count reaches TRoomStatusSlot::FaultyFrom.
    ShowNetwork(taken.failureCount);

    const TBoardRead read = ReadRoomStatusAnswer(taken.answer);
    if (read.outcome == TBoardRead::NoAnswer)
        return; // an earlier answer stays on the board; no counters, no watchdog
    if (read.outcome == TBoardRead::Board) {
        // The entry under the cursor is copied by value before apply changes the rows.
        const QModelIndex current = DBCtrlGrid1->currentIndex();
        const std::optional<TRoomTile> selected =
            current.isValid() ? std::optional<TRoomTile>(boardFilter_->tile(current)) : std::nullopt;
        board_.apply(read.tiles);
        if (selected) {
            // Back to the same entry: by name and bill where the entry still has them, else by name.
            int found = -1;
            for (int row = 0; row < boardFilter_->rowCount() && found < 0; ++row) {
                const TRoomTile &tile = boardFilter_->tile(boardFilter_->index(row, 0));
                if (tile.tableNum == selected->tableNum && tile.billno == selected->billno)
                    found = row;
            }
            // Falls back to the name alone, for an entry whose bill number changed since the last
            // refresh.
            for (int row = 0; row < boardFilter_->rowCount() && found < 0; ++row)
                if (boardFilter_->tile(boardFilter_->index(row, 0)).tableNum == selected->tableNum)
                    found = row;
            // The cursor is moved only when the row differs, so no needless current change is
            // sent.
            if (found >= 0 && found != DBCtrlGrid1->currentIndex().row())
                DBCtrlGrid1->setCurrentIndex(boardFilter_->index(found, 0));
        }
    }
    // Reached for every outcome except NoAnswer. A non-board answer still updates the status and
    // counters while the board keeps its tiles.
    SetStatus(read.statusText);
    ShowCounters(read.counters);
    KeepServiceDeskAlive();
}

void TfrmMain::RefreshLocalBoard() {
    // The local read has no NoAnswer case; its tiles are always applied.
    const TBoardRead read = ReadLocalRoomStatus();
    board_.apply(read.tiles);
    ShowCounters(read.counters);
    KeepServiceDeskAlive();
}

void TfrmMain::ShowCounters(const TBoardCounters &counters) {
    counters_ = counters;
    // The free-room and free-table counters use the shop's gil.
    const QString gil = SysInfo.gil;
    labSum->setText(counters.sumText());
    labTabSum->setText(counters.tableSumText());
    labRoom->setText(counters.roomText());
    labFreeRoom->setText(counters.freeRoomText(gil));
    labFreeTable->setText(counters.freeTableText(gil));
    labBook->setText(counters.bookText());
}

void TfrmMain::ShowNetwork(int failureCount) {
    const bool faulty = failureCount >= TRoomStatusSlot::FaultyFrom;
    netspan->setText(faulty ? QStringLiteral("  网络错误，请检查") : QStringLiteral("  当前网络畅通"));
    netPicture->setPixmap(
        QPixmap(PictureFolder() + (faulty ? QStringLiteral("net_error.png") : QStringLiteral("net_ok.png"))));
}

void TfrmMain::KeepServiceDeskAlive() {
    // Acts only when both functions exist and the check reports the desk stopped.
    if (services_.serviceDeskRunning && services_.startServiceDesk && !services_.serviceDeskRunning())
        services_.startServiceDesk();
}

void TfrmMain::TimerCleanTimer() {
    if (services_.cleanPaidTables)
        services_.cleanPaidTables();
}

void TfrmMain::SetStatus(const QString &text) {
    statuspan->setText(text);
}

// ---- board ----

void TfrmMain::setBoardFilter(const TBoardFilter &filter) {
    boardFilter_->setBoardFilter(filter);
}

void TfrmMain::SpeedButton1Click() {
    DBCtrlGrid1->goFirst();
}

void TfrmMain::SpeedButton2Click() {
    DBCtrlGrid1->goLast();
}

void TfrmMain::WithRefreshHeld(const std::function<void()> &work) {
    // Modal dialogs run their own event loop, in which TimerRefresh would keep firing. Holding it
    // keeps the board still until work returns, and it restarts only if it was running.
    const bool wasActive = TimerRefresh.isActive();
    TimerRefresh.stop();
    work();
    if (wasActive)
        TimerRefresh.start();
}

void TfrmMain::DBCtrlGrid1Click(const QModelIndex &index) {
    // Invalid when the persistent index lost its row before this queued call ran.
    if (!index.isValid())
        return;
    // A copy, so the tile outlives any change to the model while dialogs are open.
    const TRoomTile tile = boardFilter_->tile(index);
    const TOrderRef order = OrderOfTile(tile);
    WithRefreshHeld([&] {
        // Free, booked and bookedAlt entries (-1, 3, 4) get the order-or-book chooser; seated to
        // settled (0 to 2) get the table menu.
        if (tile.status < bsSeated || tile.status > bsSettled) {
            TfrmDlgSelectBook chooser(this);
            chooser.exec();
            if (chooser.choice() == TfrmDlgSelectBook::Order) {
                if (!Unavailable(QStringLiteral("点菜"), bool(services_.takeOrder)))
                    services_.takeOrder(this, order);
            } else if (chooser.choice() == TfrmDlgSelectBook::Book) {
                // A booked entry offers cancelling; any other entry offers booking.
                const bool booked = tile.status == bsBooked || tile.status == bsBookedAlt;
                auto &dialog = booked ? services_.cancelBooking : services_.bookTable;
                if (!Unavailable(booked ? QStringLiteral("取消预约") : QStringLiteral("预约"), bool(dialog)))
                    dialog(this, order);
            }
            return;
        }
        TfrmTableSelect chooser(tile.tableNum, tile.billno, tile.status, this);
        chooser.exec();
        switch (chooser.choice()) {
        case TfrmTableSelect::PrintBill:
            // These handlers take the order from the view's current index through SelectedOrder,
            // not from tile.
            btnprintClick();
            break;
        case TfrmTableSelect::Checkout:
            btncasherClick();
            break;
        case TfrmTableSelect::ShowDetail:
            btneditClick();
            break;
        case TfrmTableSelect::AddDishes:
            if (!Unavailable(QStringLiteral("加菜"), bool(services_.takeOrder)))
                services_.takeOrder(this, order);
            break;
        case TfrmTableSelect::ClearTable:
            ReleaseTable(tile);
            break;
        case TfrmTableSelect::None:
            break;
        }
    });
}

void TfrmMain::ReleaseTable(const TRoomTile &tile) {
    const QString question = QStringLiteral("将置：") + tile.tableNum +
                             QStringLiteral(" 为空桌状态，请确认款项是否收完。已收款订单，每隔") +
                             QString::number(SysInfo.CleanMins) + QStringLiteral("分钟将自动置为空桌状态！");
    // Anything but Yes cancels the release.
    if (ShowWarnMsg(question) != MsgBox::IdYes)
        return;
    // Local mode marks the head paid and done directly, logs any error and refreshes at once.
    if (!CloudModel()) {
        try {
            DmConn().Exec(QStringLiteral("UPDATE t_orderHead SET paydate = now(), isok = 1 WHERE billno = :billno"),
                          {{QStringLiteral("billno"), tile.billno}});
        } catch (const std::exception &error) {
            WriteLog(QStringLiteral("清台出错：") + QString::fromUtf8(error.what()), true);
        }
        TimerRefreshTimer();
        return;
    }
    // Cloud mode sends the finish request off the UI thread and ignores the answer; the board
    // changes at a later refresh.
    const QString url = SetFinishRequest(CurrentLogin(), tile.billno);
    RunOffScreen<QString>(
        this, [url] { return HttpGet(url); }, [](const QString &) {});
}

// ---- order actions ----

bool TfrmMain::Unavailable(const QString &what, bool available) {
    // Returns true when the service is missing, after the warning, so callers write "if
    // (Unavailable(...)) return".
    if (!available)
        ShowWarnMsg(QStringLiteral("“%1”功能暂未提供，请等待后续版本。").arg(what));
    return !available;
}

std::optional<TOrderRef> TfrmMain::SelectedOrder(TOrderAction action) {
    const int page = mainPgCtrl->currentIndex();
    if (page == pgBoard) {
        const QModelIndex current = DBCtrlGrid1->currentIndex();
        // The wording depends on the action: checkout, print, or anything else.
        if (!current.isValid() || board_.rowCount() == 0) {
            ShowWarnMsg(action == actCheckout ? QStringLiteral("数据正在云同步中，请稍候再试..")
                        : action == actPrint  ? QStringLiteral("没有选定可打印的项目！")
                                              : QStringLiteral("没有选择数据"));
            return std::nullopt;
        }
        const TRoomTile &tile = boardFilter_->tile(current);
        // Only seated, dining or settled entries (0 to 2) have an order to act on.
        if (tile.status < bsSeated || tile.status > bsSettled) {
            ShowWarnMsg(action == actCheckout ? QStringLiteral("选择了没有可收款的项目")
                        : action == actPrint  ? QStringLiteral("选择了没有可打印的项目")
                                              : QStringLiteral("选择了不可再修改的项目"));
            return std::nullopt;
        }
        return OrderOfTile(tile);
    }
    if (page == pgJournal) {
        ShowWarnMsg(QStringLiteral("没有选择数据"));
        return std::nullopt;
    }
    // List pages map to lists_ and grids_ at page - 1.
    QTableView *grid = grids_.at(page - 1);
    const TOrderListModel &list = *lists_.at(page - 1);
    const QModelIndex current = grid->currentIndex();
    // A list that was never opened counts as nothing selected.
    if (!list.isOpen() || !current.isValid()) {
        ShowWarnMsg(action == actCheckout ? QStringLiteral("没有选定可收款的项目")
                    : action == actPrint  ? QStringLiteral("没有选定可打印的项目！")
                                          : QStringLiteral("没有选择数据"));
        return std::nullopt;
    }
    if (action == actEdit && page == pgPaid) {
        ShowWarnMsg(QStringLiteral("已收款订单不允许再修改！"));
        return std::nullopt;
    }
    // The view shows the model without a proxy, and sort reorders rows_ itself, so the view row
    // indexes the model directly.
    const TOrderListModel::TRow &row = list.row(current.row());
    TOrderRef order;
    order.id = row.id;
    order.billNo = row.billNo;
    order.tableNum = row.tableNum;
    order.billDate = row.billDate;
    order.amount = row.amount;
    order.paid = row.paid;
    order.status = row.status;
    return order;
}

void TfrmMain::btncasherClick() {
    const std::optional<TOrderRef> order = SelectedOrder(actCheckout);
    if (!order || Unavailable(QStringLiteral("收银"), bool(services_.checkout)))
        return;
    services_.checkout(this, *order);
    // Refreshes the current page, so the paid order shows its new state.
    btnrefreshClick();
}

void TfrmMain::btneditClick() {
    const std::optional<TOrderRef> order = SelectedOrder(actEdit);
    if (!order || Unavailable(QStringLiteral("修改订单"), bool(services_.editOrder)))
        return;
    services_.editOrder(this, *order);
}

void TfrmMain::N1Click() {
    if (mainPgCtrl->currentIndex() == pgBoard)
        return; // the board has no order view
    const std::optional<TOrderRef> order = SelectedOrder(actView);
    if (!order || Unavailable(QStringLiteral("查看订单"), bool(services_.showOrder)))
        return;
    services_.showOrder(this, *order);
}

void TfrmMain::btnprintClick() {
    const std::optional<TOrderRef> order = SelectedOrder(actPrint);
    if (!order || Unavailable(QStringLiteral("打印"), bool(services_.printBill)))
        return;
    // Only a print the service reports as done is reported to the cloud.
    if (services_.printBill(this, *order))
        ReportPrinted(*order);
}

void TfrmMain::ReportPrinted(const TOrderRef &order) {
    const QString url = SetPrintTagRequest(CurrentLogin(), order.billNo, TPrintTag::Head);
    // The page is captured now, because the user may switch tabs before the answer arrives.
    const int page = mainPgCtrl->currentIndex();
    // The window stays disabled until the callback runs.
    setEnabled(false);
    ShowDoing(QStringLiteral("正在提交打印状态..."));
    RunOffScreen<QString>(
        this, [url] { return HttpGet(url); },
        [this, order, page](const QString &answer) {
            CloseDoing();
            setEnabled(true);
            QString success;
            try {
                // A parse error is logged and leaves success empty, which is reported as a
                // failure.
                success = TRestJsonBean(answer).success();
            } catch (const std::exception &error) {
                WriteLog(QStringLiteral("打印按扭出错:") + QString::fromUtf8(error.what()), true);
            }
            if (success != QStringLiteral("1")) {
                ShowWarnMsg(QStringLiteral("处理失败！"));
                return;
            }
            // Only list orders carry an id. The local head is marked printed only for an order
            // from a list with status 0 or below.
            if (page != pgBoard && order.status <= 0) {
                try {
                    DmConn().Exec(QStringLiteral("UPDATE t_orderHead SET status = 1 WHERE id = :id"),
                                  {{QStringLiteral("id"), order.id}});
                } catch (const std::exception &error) {
                    WriteLog(QStringLiteral("打印按扭出错:") + QString::fromUtf8(error.what()), true);
                }
            }
            ShowWarnMsg(QStringLiteral("打印成功！"));
        });
}

// ---- lists ----

TOrderListModel &TfrmMain::orderList(int page) const {
    return *lists_.at(page - 1);
}

QTableView *TfrmMain::orderGrid(int page) const {
    return grids_.at(page - 1);
}

void TfrmMain::ReopenList(int page) {
    try {
        orderList(page).reopen(SysInfo.UserCode);
        // The marker is hidden because the rows are back in query order.
        orderGrid(page)->horizontalHeader()->setSortIndicatorShown(false);
    } catch (const std::exception &error) {
        WriteLog(QString::fromUtf8(error.what()), true);
        SetStatus(QString::fromUtf8(error.what()));
    }
    UpdateFooter(page);
}

void TfrmMain::UpdateFooter(int page) {
    const TOrderListModel &list = orderList(page);
    // With three orders of quantities 2, 1.5 and 4, the count reads 3 and the quantity 7.5.
    QString text = QStringLiteral("共 %1 单    数量：%2    合计：%3")
                       .arg(list.rowCount())
                       .arg(QtyText(list.qtySum()), list.amountSum().toGrouped2());
    if (list.showsPaid())
        text += QStringLiteral("    已收款：") + list.paidSum().toGrouped2();
    footers_.at(page - 1)->setText(text);
}

void TfrmMain::SortList(int page, int column) {
    TOrderListModel &list = orderList(page);
    if (!list.isOpen())
        return;
    QHeaderView *header = orderGrid(page)->horizontalHeader();
    // The first click on a column sorts descending. A further click on the same column while its
    // marker shows descending sorts ascending, then descending again. A different column always
    // starts descending.
    const bool markerDescending = header->isSortIndicatorShown() && header->sortIndicatorSection() == column &&
                                  header->sortIndicatorOrder() == Qt::DescendingOrder;
    const Qt::SortOrder order = markerDescending ? Qt::AscendingOrder : Qt::DescendingOrder;
    list.sort(column, order);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column, order);
}

void TfrmMain::mainPgCtrlChange(int page) {
    // The status shows the new tab's caption, then that page is refreshed.
    SetStatus(mainPgCtrl->tabText(page));
    btnrefreshClick();
}

void TfrmMain::btnrefreshClick() {
    ShowDoing(QStringLiteral("正在刷新数据..."));
    const int page = mainPgCtrl->currentIndex();
    if (page == pgBoard)
        TimerRefreshTimer();
    else if (page == pgJournal)
        journal_->refresh();
    else
        ReopenList(page);
    CloseDoing();
}

// ---- toolbar ----

void TfrmMain::btnExitClick() {
    close();
}

void TfrmMain::closeEvent(QCloseEvent *event) {
    // The second button is the default, so the question defaults to No.
    if (ShowMsgBox(QStringLiteral("是否退出系统？"), kAppTitle,
                   MsgBox::YesNo | MsgBox::IconQuestion | MsgBox::DefButton2) != MsgBox::IdYes) {
        event->ignore();
        return;
    }
    // Timers stop before the exit sequence, so no refresh or clean runs during it.
    TimerRefresh.stop();
    TimerClean.stop();
    if (services_.exitSequence)
        services_.exitSequence();
    event->accept();
}

void TfrmMain::btnatnloginClick() {
    if (Unavailable(QStringLiteral("重新登录"), bool(services_.login)))
        return;
    WithRefreshHeld([this] {
        try {
            // Auto-login is cleared in the database and in memory. A failed update is only logged.
            DmConn().Exec(QStringLiteral("UPDATE t_system SET autologin = 0"));
        } catch (const std::exception &error) {
            WriteLog(QString::fromUtf8(error.what()), true);
        }
        SysInfo.AutoLogin = false;
        // A successful login runs FormShow again for the new account's title, areas and name.
        if (services_.login(this))
            FormShow();
    });
}

void TfrmMain::BtnCustomerClick() {
    if (!Unavailable(QStringLiteral("会员管理"), bool(services_.members)))
        services_.members(this);
}

void TfrmMain::btnatnreportClick() {
    // Both the reports and the password check must exist; the password is asked first.
    if (Unavailable(QStringLiteral("业务报告"), bool(services_.reports) && bool(services_.confirmPassword)))
        return;
    if (services_.confirmPassword(this))
        services_.reports(this);
}

void TfrmMain::BtnsettingClick() {
    if (Unavailable(QStringLiteral("系统设置"), bool(services_.settings) && bool(services_.confirmPassword)))
        return;
    if (!services_.confirmPassword(this))
        return;
    WithRefreshHeld([this] { services_.settings(this); });
}

void TfrmMain::btnFullClick() {
    // The right panel and the tool bar are hidden only while full screen; fullScreen_ lets
    // LeaveFullScreen undo this once.
    RightPanel->hide();
    ToolBar->hide();
    fullScreen_ = true;
    showFullScreen();
    raise();
    activateWindow();
}

void TfrmMain::LeaveFullScreen(const QSize &clientSize) {
    if (!fullScreen_)
        return;
    fullScreen_ = false;
    RightPanel->show();
    ToolBar->show();
    showNormal();
    resize(clientSize);
}

void TfrmMain::mainPgCtrlDblClick() {
    LeaveFullScreen(QSize(800, 600));
}

void TfrmMain::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        LeaveFullScreen(QSize(800, 800));
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TfrmMain::BtnCalculatorClick() {
    // Tried in list order; the first calculator that is found and starts wins.
    for (const QString &program : {QStringLiteral("gnome-calculator"), QStringLiteral("galculator"),
                                   QStringLiteral("kcalc"), QStringLiteral("mate-calc"), QStringLiteral("xcalc")}) {
        const QString path = QStandardPaths::findExecutable(program);
        if (!path.isEmpty() && QProcess::startDetached(path, {}))
            return;
    }
    ShowWarnMsg(QStringLiteral("本机没有安装计算器。"));
}

void TfrmMain::BtnhelpClick() {
    // The About dialog gets the manual update check as its callback.
    TfrmAbout about(
        [this] {
            if (Unavailable(QStringLiteral("检查更新"), bool(services_.startUpgradeCheck)))
                return;
            manualCheckRequested = true;
            startUpgradeCheck();
        },
        this);
    about.exec();
}

void TfrmMain::startUpgradeCheck() {
    services_.startUpgradeCheck(this, [this](int wParam) { upgradeMessage(wParam); });
}

void TfrmMain::upgradeMessage(int wParam) {
    // A nonzero wParam offers the new version. Zero shows "already latest" only after a manual
    // check, and the exchange clears that flag.
    if (wParam != 0) {
        if (services_.offerUpgrade)
            services_.offerUpgrade(this, SysInfo.NewVer, SysInfo.NewVerPath);
        return;
    }
    if (manualCheckRequested.exchange(false))
        ShowMsgBox(QStringLiteral("当前是最新版本，无需更新"), kAppTitle, MsgBox::OK);
}

void TfrmMain::btnRightClick() {
    // A width under 16 counts as collapsed: the collapsed panel is 15 wide.
    if (RightPanel->width() < 16) {
        RightPanel->setFixedWidth(185);
        RightContent->show();
        btnRight->setText(QStringLiteral(">"));
        btnRight->setToolTip(QStringLiteral("收起右侧面板"));
    } else {
        RightContent->hide();
        RightPanel->setFixedWidth(15);
        btnRight->setText(QStringLiteral("<"));
        btnRight->setToolTip(QStringLiteral("展开右侧面板"));
    }
}

void TfrmMain::statusPrintDblClick() {
    if (!Unavailable(QStringLiteral("打印机状态"), bool(services_.startPrinterMonitor)))
        services_.startPrinterMonitor(statusPrint);
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event) {
    // Double-clicks on the printer pane and the tab bar are consumed here; other events pass on.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == statusPrint) {
            statusPrintDblClick();
            return true;
        }
        if (watched == mainPgCtrl->tabBar()) {
            mainPgCtrlDblClick();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
