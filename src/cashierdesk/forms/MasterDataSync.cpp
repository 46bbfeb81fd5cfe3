/*
 * Runs the cloud sync of master data on a worker through WaitOffScreen while a progress text is
 * shown, and returns the text the staff must see.
 */
#include "MasterDataSync.h"

#include "OffScreen.h"
#include "dmMasterData.h"
#include "utFunctions.h"

#include <QApplication>

QString RunMasterDataSync(QWidget *window, int reWriteImage) {
    const TMasterDataAccount account = TMasterDataAccount::Current();
    ShowDoing(QStringLiteral("正在同步菜品分类..."));
    const QString problem = WaitOffScreen<QString>(window, [account, reWriteImage] {
        try {
            const bool failed = SyscLocaData(
                account, reWriteImage, [](const QString &text) { PostToScreen(qApp, [text] { SetDoingText(text); }); });
            return failed ? QStringLiteral("同步完成，但有错误发生！") : QString();
        } catch (const std::exception &e) {
            WriteLog(QStringLiteral("同步基础数据出错：") + QString::fromUtf8(e.what()), true);
            return QString::fromUtf8(e.what());
        }
    });
    CloseDoing();
    return problem;
}
