/*
 * Keeps the four run modes in one static list, built on the first call, and answers each mode
 * question by comparing the mode value alone.
 */
#include "uRunModes.h"

const QList<TRunMode> &RunModes() {
    static const QList<TRunMode> modes{
        {lmCloudService, QStringLiteral("云服务模式"), QStringLiteral("云服务模式"),
         QStringLiteral("云服务模式：系统会自动刷新同步数据并打印，登录及操作需要网络协助！")},
        {lmCloudView, QStringLiteral("云查看模式"), QStringLiteral("云查看模式"),
         QStringLiteral("云查看模式：只提供显示功能及手动操作云服务数据，登录及操作需要网络协助！")},
        {lmLocalData, QStringLiteral("本地数据模式"), QStringLiteral("本地数据模式"),
         QStringLiteral("本地数据模式：所有操作记录入数据只保存在本地计算机，登录需要网络协助完成！")},
        {lmLocalView, QStringLiteral("数据查看模式"), QStringLiteral("本地查看模式"),
         QStringLiteral("本地查看模式：只提供显示功能及手动操作本地数据，登录需要网络协助完成！")},
    };
    return modes;
}

const TRunMode &RunMode(int value) {
    const QList<TRunMode> &modes = RunModes();
    // Indexing by value relies on each mode sitting at the position of its value; the fallback
    // indexes with lmCloudService the same way.
    return value >= 0 && value < modes.size() ? modes[value] : modes[lmCloudService];
}

// These tests compare values only, so a value outside the four modes, such as 9, answers false
// here and in the tests below, although RunMode maps it to the cloud service mode.
bool BoardFromCloud(int mode) {
    return mode == lmCloudService || mode == lmCloudView;
}

bool NewOrdersToCloud(int mode) {
    return mode == lmCloudService;
}

bool ReleasesPaidTablesInCloud(int mode) {
    return mode == lmCloudService;
}

bool PrintsUnattended(int mode) {
    return mode == lmCloudService || mode == lmLocalData;
}
