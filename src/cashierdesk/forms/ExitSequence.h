#pragma once

#include "ExitUpkeep.h"

#include <functional>

class QWidget;

// The exit of the cashier desk's main window: asks "是否退出系统？" (No is the default); on Yes stopTimers runs,
// the working window shows "软件退出中，请稍候..." and the exit upkeep runs on workers while the screen stays drawn
// and window takes no input; the data module's connections are closed on this thread in between. Returns when
// everything is done (the program then ends); false, with nothing done, when the staff answered No.
bool ConfirmAndRunExit(QWidget *window, const std::function<void()> &stopTimers,
                       const TExitServices &services = TExitServices::Station());

// The upkeep part alone (after the question).
void RunExitSequence(QWidget *window, const TExitServices &services);

// "删除交易数据" of the settings: asks "将删除上个月以前的所有交易记录，确定吗？" (No is the default); on Yes deletes
// the history of earlier months on a worker with the working window shown, then tells "删除历史数据处理完成！".
void RunDeleteOldHistory(QWidget *window);
