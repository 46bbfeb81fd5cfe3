#pragma once

#include "TCurrency.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QObject;

// A page of the main window's page control after the order lists; read again when it is shown and on 刷新.
class TDeskPage : public QWidget {
public:
    using QWidget::QWidget;
    virtual void refresh() = 0;
};

// The order that a board entry or a list row stands for, as the order dialogs take it.
struct TOrderRef {
    QString billNo;
    QString tableNum;
    QString billDate;
    TCurrency amount;
    TCurrency paid;
    int status = -1;
    QString print;        // bill printer of the room (board)
    QString operatorName; // who took the order (board, cloud modes)
    qint64 id = 0;        // t_orderHead.id of a list row; 0 for the board
};

// What the cashier desk's main window asks of the rest of the program. The program fills in what it has; an
// action whose part is missing tells the staff plainly that it is not available in this build.
struct TDeskServices {
    // Login dialog (re-login); true when it ended with OK.
    std::function<bool(QWidget *parent)> login;
    // Password re-entry before reports and settings; true on OK.
    std::function<bool(QWidget *parent)> confirmPassword;
    // The exit sequence after "是否退出系统？" was answered Yes and the timers are off.
    std::function<void()> exitSequence;
    // Automatic release of paid tables (the clean tick).
    std::function<void()> cleanPaidTables;

    // The print service desk: is it running, start it.
    std::function<bool()> serviceDeskRunning;
    std::function<void()> startServiceDesk;

    // Checks the shop's printers into the printer pane: each time the window shows and on a double click of the
    // pane (the monitor checks again every few minutes on its own).
    std::function<void(QLabel *pane)> startPrinterMonitor;
    // Starts one release check; its window message 1128 reaches message1128 on window's thread (the window knows
    // whether the operator asked for it from the About box).
    std::function<void(QObject *window, std::function<void(int wParam)> message1128)> startUpgradeCheck;
    // The upgrade offer (modeless): version and installer file.
    std::function<void(QWidget *parent, const QString &version, const QString &installer)> offerUpgrade;

    // Dialogs of the board and the order lists.
    std::function<void(QWidget *parent, const TOrderRef &order)> takeOrder;     // 点菜 / 加菜
    std::function<void(QWidget *parent, const TOrderRef &order)> bookTable;     // 预约
    std::function<void(QWidget *parent, const TOrderRef &order)> cancelBooking; // 预约 of a booked entry
    std::function<void(QWidget *parent, const TOrderRef &order)> checkout;      // 收银
    std::function<void(QWidget *parent, const TOrderRef &order)> editOrder;     // 修改订单
    std::function<void(QWidget *parent, const TOrderRef &order)> showOrder;     // 查看订单
    // Prints the bill; true when the dialog ended with OK (printed).
    std::function<bool(QWidget *parent, const TOrderRef &order)> printBill;

    // Dialogs of the toolbar.
    std::function<void(QWidget *parent)> members;
    std::function<void(QWidget *parent)> reports;
    std::function<void(QWidget *parent)> settings;

    // The print journal page ("打印日志"), the fifth page of the main window.
    std::function<TDeskPage *(QWidget *parent)> printJournal;
};
