/*
 * Chooses between releasing paid orders locally and asking the cloud, depending on the login
 * model. Logs any std::exception instead of letting it escape, then calls TrimWorkingSet.
 */
#include "CleanTick.h"

#include "MemoryTrim.h"
#include "dmUpkeep.h"
#include "uCloudActions.h"
#include "uHTTPS.h"
#include "utFunctions.h"
#include "utSystemConst.h"

void CleanPaidTables(int loginModel, int cleanMins) {
    try {
        if (loginModel != lmCloudService)
            ReleasePaidOrders(cleanMins);
        else
            HttpGet(SetFinishRequest(CurrentLogin(), QStringLiteral("0000000")));
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("自动清台出错：") + QString::fromUtf8(e.what()), true);
    }
    // Reached after a success or after a logged failure alike.
    TrimWorkingSet();
}
