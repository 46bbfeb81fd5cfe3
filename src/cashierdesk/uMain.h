#pragma once

#include "BoardCounters.h"
#include "DeskServices.h"
#include "RoomBoardModel.h"

#include <QMainWindow>
#include <QTimer>

#include <memory>
#include <optional>

class QAction;
class QButtonGroup;
#include <QFrame>
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class TOrderListModel;
class TRefreshRoomThread;
class TRoomBoardView;
class TRoomStatusSlot;

// The cashier desk's main window: the toolbar, the board of rooms and tables with its counters and area filters,
// today's three order lists, the status bar, the refresh tick (board, counters, service desk watchdog) and the
// clean tick. Every dialog of the cashier desk is opened from here through the desk's services.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    // Page indexes of mainPgCtrl.
    enum TPage { pgBoard = 0, pgNew = 1, pgPrinted = 2, pgPaid = 3, pgJournal = 4 };

    // fetch: the refresh worker's HTTP GET (HttpGet in the program).
    explicit TfrmMain(TDeskServices services, std::function<QString(const QString &)> fetch, QWidget *parent = nullptr);
    ~TfrmMain() override;

    // Showing the window and after a re-login: caption, panes, areas, board, timers, monitor and upgrade check.
    void FormShow();
    // The refresh tick: board and counters from the latest answer (cloud modes) or the local tables.
    void TimerRefreshTimer();
    void TimerCleanTimer();

    // Toolbar and menu handlers.
    void btnExitClick();
    void btnatnloginClick();
    void btnrefreshClick();
    void btncasherClick();
    void btnprintClick();
    void btneditClick();
    void N1Click();
    void BtnCustomerClick();
    void btnatnreportClick();
    void BtnsettingClick();
    void btnFullClick();
    void BtnCalculatorClick();
    void BtnhelpClick();
    // Board and right panel.
    void DBCtrlGrid1Click(const QModelIndex &index);
    void setBoardFilter(const TBoardFilter &filter);
    void SpeedButton1Click();
    void SpeedButton2Click();
    void btnRightClick();
    void statusPrintDblClick();
    void mainPgCtrlChange(int page);
    void mainPgCtrlDblClick();
    // Window message 1128 of the upgrade check: non-zero offers the downloaded upgrade, zero says that this is the
    // newest version when the check was asked for by hand.
    void upgradeMessage(int wParam);

    // The board's state, for the status bar and the tests.
    TRoomBoardModel &board() { return board_; }
    TRoomBoardFilter &boardFilterModel() { return *boardFilter_; }
    TRoomBoardView *boardView() const { return DBCtrlGrid1; }
    TOrderListModel &orderList(int page) const;
    QTableView *orderGrid(int page) const;
    std::shared_ptr<TRoomStatusSlot> roomStatusSlot() const { return slot_; }
    TBoardCounters counters() const { return counters_; }
    QTabWidget *pages() const { return mainPgCtrl; }
    bool isFullScreenView() const { return fullScreen_; }
    QWidget *rightPanel() const { return RightPanel; }

    QTimer TimerRefresh;
    QTimer TimerClean;

    // Status bar panes and right panel labels (named as the staff see them).
    QLabel *statususername = nullptr;
    QLabel *statuspan = nullptr;
    QLabel *spnModel = nullptr;
    QLabel *netspan = nullptr;
    QLabel *netPicture = nullptr;
    QLabel *statusPrint = nullptr;
    QLabel *clockPane = nullptr;
    QPushButton *labSum = nullptr;
    QPushButton *labTabSum = nullptr;
    QPushButton *labRoom = nullptr;
    QPushButton *labFreeRoom = nullptr;
    QPushButton *labFreeTable = nullptr;
    QPushButton *labBook = nullptr;
    QPushButton *SpeedButton1 = nullptr;
    QPushButton *SpeedButton2 = nullptr;
    QPushButton *btnRight = nullptr;
    QWidget *areaButtons() const { return AreaPanel; }
    QToolBar *toolBar() const { return ToolBar; }

    // The process-wide flag of a manual update check (set by the About box).
    static bool ManualCheckRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum TOrderAction { actCheckout, actEdit, actView, actPrint };

    void BuildToolBar();
    void BuildBoardPage();
    void BuildRightPanel(QWidget *page);
    void BuildOrderPage(int page, const QString &caption);
    void BuildStatusBar();
    QAction *addTool(const QString &text, const QString &picture, void (TfrmMain::*handler)());

    void RefreshCloudBoard();
    void RefreshLocalBoard();
    void ShowCounters(const TBoardCounters &counters);
    void ShowNetwork(int failureCount);
    void KeepServiceDeskAlive();
    void LoadAreaButtons();
    void startUpgradeCheck();
    void ReopenList(int page);
    void UpdateFooter(int page);
    void SortList(int page, int column);

    std::optional<TOrderRef> SelectedOrder(TOrderAction action);
    void ReleaseTable(const TRoomTile &tile);
    void ReportPrinted(const TOrderRef &order);
    // Runs a dialog of the desk's services, or says plainly that it is not available in this build.
    bool Unavailable(const QString &what, bool available);
    void LeaveFullScreen(const QSize &clientSize);
    void SetStatus(const QString &text);
    void WithRefreshHeld(const std::function<void()> &work);

    TDeskServices services_;
    std::shared_ptr<TRoomStatusSlot> slot_;
    TRefreshRoomThread *refreshThread_ = nullptr;
    TRoomBoardModel board_;
    TRoomBoardFilter *boardFilter_ = nullptr;
    TBoardCounters counters_;
    bool fullScreen_ = false;
    bool shownOnce_ = false;
    QTimer clockTimer_;

    QToolBar *ToolBar = nullptr;
    QTabWidget *mainPgCtrl = nullptr;
    TRoomBoardView *DBCtrlGrid1 = nullptr;
    QFrame *RightPanel = nullptr;
    QWidget *RightContent = nullptr;
    QWidget *AreaPanel = nullptr;
    QVBoxLayout *AreaLayout = nullptr;
    QButtonGroup *AreaGroup = nullptr;
    QList<TOrderListModel *> lists_;
    QList<QTableView *> grids_;
    QList<QLabel *> footers_;
    TDeskPage *journal_ = nullptr;
};
