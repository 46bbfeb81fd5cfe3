/*
 * Runs the two blocking actions of the cashier desk's main window that ask first and then work off
 * screen: quitting the program and deleting old history. Each asks a Yes/No question and shows the
 * working window. It then runs its database work on a worker through WaitOffScreen and closes the
 * working window when that returns. The exit splits its upkeep into a database part and a file
 * part, and the data module's two connections are closed on the calling thread between them.
 */
#include "ExitSequence.h"

#include "OffScreen.h"
#include "Prompts.h"
#include "dmPub.h"
#include "dmUpkeep.h"
#include "utFunctions.h"

#include <QApplication>

namespace {
// No is the default button, so pressing Enter on the question answers No.
int AskYesNo(const QString &question) {
    return ShowMsgBox(question, QGuiApplication::applicationDisplayName(),
                      MsgBox::YesNo | MsgBox::IconQuestion | MsgBox::DefButton2);
}
} // namespace

bool ConfirmAndRunExit(QWidget *window, const std::function<void()> &stopTimers, const TExitServices &services) {
    if (AskYesNo(QStringLiteral("是否退出系统？")) != MsgBox::IdYes)
        return false;
    if (stopTimers)
        stopTimers();
    RunExitSequence(window, services);
    return true;
}

void RunExitSequence(QWidget *window, const TExitServices &services) {
    ShowDoing(QStringLiteral("软件退出中，请稍候..."));
    TExitServices onWorker = services;
    // The worker's copy reports progress by posting to the screen's thread, since SetDoingText
    // changes the working window.
    onWorker.progress = [](const QString &text) { PostToScreen(qApp, [text] { SetDoingText(text); }); };
    WaitOffScreen<bool>(window, [onWorker] {
        RunExitDatabaseSteps(onWorker);
        return true;
    });
    // Both connections are closed only after the database steps have returned, and before any file
    // step starts.
    DmConn().Conn.close();
    DmConn().conn2.close();
    WaitOffScreen<bool>(window, [onWorker] {
        RunExitFileSteps(onWorker);
        return true;
    });
    CloseDoing();
}

void RunDeleteOldHistory(QWidget *window) {
    if (AskYesNo(QStringLiteral("将删除上个月以前的所有交易记录，确定吗？")) != MsgBox::IdYes)
        return;
    ShowDoing(QStringLiteral("正在删除历史数据..."));
    WaitOffScreen<bool>(window, [] {
        try {
            DeleteOldHistory();
        } catch (const TDbError &e) {
            WriteLog(QStringLiteral("删除历史数据出错：") + e.message(), true);
        }
        return true;
    });
    CloseDoing();
    ShowWarnMsg(QStringLiteral("删除历史数据处理完成！"));
}
