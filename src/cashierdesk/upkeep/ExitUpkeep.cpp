/*
 * Runs the exit sequence as a chain of guarded steps. Step catches std::exception for each step,
 * so a failed step is logged and the next one still runs. RunExitUpkeep calls the database part,
 * closes both data-module connections, then runs the file part. TExitServices holds the side
 * effects as callables: Station() supplies the real ones, and a caller may pass others.
 */
#include "ExitUpkeep.h"

#include "Clock.h"
#include "StopChannel.h"
#include "dmPrintJournal.h"
#include "dmPub.h"
#include "dmUpkeep.h"
#include "uLoginSession.h"
#include "utFunctions.h"
#include "utSystemConst.h"

#include <QThread>

namespace {

// Runs one step; an error escaping it is logged with the step's prefix and the sequence goes on.
void Step(const QString &logPrefix, const std::function<void()> &work) {
    // Only std::exception is caught; its what() is decoded as UTF-8 and appended to the prefix.
    try {
        work();
    } catch (const std::exception &e) {
        WriteLog(logPrefix + QString::fromUtf8(e.what()), true);
    }
}

void Report(const TExitServices &services, const QString &text) {
    // An empty progress callable simply means no text is shown.
    if (services.progress)
        services.progress(text);
}

bool PruningTime() {
    // Reads the hour of Now(): 16:59 gives false, 17:00 through 23:59 give true. Each part
    // evaluates it on its own.
    return Now().time().hour() >= kCompactionHour;
}

} // namespace

TExitServices TExitServices::Station() {
    TExitServices services;
    services.postStopMessage = [] { PostMessageByCaption(ServiceDeskCaption(), StopMessage()); };
    services.logout = [] { Logout(CurrentLogin()); };
    services.killServiceDesk = [] { KillProcessByCaption(ServiceDeskCaption()); };
    services.pause = [](int ms) { QThread::msleep(ms); };
    return services;
}

void RunExitDatabaseSteps(const TExitServices &services) {
    Step(QStringLiteral("通知服务台退出出错："), services.postStopMessage);
    Step(QStringLiteral("退出时出错："), services.logout);

    Report(services, QStringLiteral("正在转移历史数据..."));
    Step(QStringLiteral("删除重复订单出错："), RemoveDoubledOrderHeads);
    Step(QStringLiteral("备份转移数据出错。。"), doMoveHistory);
    Step(QStringLiteral("删除重复历史明细出错："), RemoveDoubledHistoryDishes);

    // Pruned with the logs, before the compaction gives the room back.
    if (PruningTime())
        Step(QStringLiteral("删除打印日志出错："), [] { PrunePrintJournal(kKeepDays); });

    Report(services, QStringLiteral("正在备份数据库..."));
    // Called outside Step, so anything it throws leaves this function.
    doDailyBackup();
}

void RunExitFileSteps(const TExitServices &services) {
    if (PruningTime()) {
        Report(services, QStringLiteral("正在压缩数据库..."));
        const QString path = SysInfo.Path.get();
        DeleteDirectory(path + QStringLiteral("DataBack"), kKeepDays);
        DeleteDirectory(path + QStringLiteral("Logs"), kKeepDays);
        // Gives the service desk 3000 ms after the stop message before it is ended.
        services.pause(3000);
        // Compaction replaces the file: the service desk must not hold it open.
        Step(QStringLiteral("结束服务台出错："), services.killServiceDesk);
        doCompactDatabase();
    }
    // Runs at any hour; from 17:00 it is a second call, after the one made before compaction.
    Step(QStringLiteral("结束服务台出错："), services.killServiceDesk);

    Report(services, QStringLiteral("正在备份数据库..."));
    // The copy reports failure by its return value, not by an exception, so it is logged here.
    if (!doBackupDatabase2(TDmConn::DatabaseFile(), TDmConn::SpareFile()))
        WriteLog(QStringLiteral("doBackupDatabase2错误") + TDmConn::SpareFile(), true);
}

void RunExitUpkeep(const TExitServices &services) {
    RunExitDatabaseSteps(services);
    // Both connections are closed after the database steps and before any file step.
    DmConn().Conn.close();
    DmConn().conn2.close();
    RunExitFileSteps(services);
}
