#pragma once

#include <QObject>
#include <QString>
#include <QThread>

#include <functional>
#include <optional>

// What one release check needs, frozen when the check is made: the thread never reads the login while the
// screen's thread may replace it.
struct TUpgradeCheckInput {
    QString versionUrl;                       // signed prefix + "version&app=print&uid=" + account
    QString stationFolder;                    // ends with "/"; the installer goes to its upgrade/ folder
    QString builtInVersion;                   // the release this program is
    int timeoutMs = 10000;                    // of the version request; a download may take longer
    qint64 maxAnswerBytes = 64 * 1024 * 1024; // of the version answer and of the installer
    std::function<bool()> connected;          // the system's connection state

    // From the current login (SysInfo), the settings and the platform's connection state.
    static TUpgradeCheckInput FromLogin();
};

// The release check of either program: asks the cloud for the current release; when it is newer than this one,
// downloads its installer into upgrade/ and checks it against the SHA-256 of the answer before offering it.
// Its completion is window message 1128 (message1128), word parameter 1 = a newer release is ready to install,
// 0 = no newer release. A failure is logged and sends nothing. The thread frees itself when it ends.
class TAutoDownLoadThread : public QThread {
    Q_OBJECT
public:
    explicit TAutoDownLoadThread(TUpgradeCheckInput input);

    // The check itself, on the calling thread: the word parameter of message 1128, none when no message goes out.
    // Sets SysInfo.NewVer, NewVerPath and NewVerDesc for the offer.
    static std::optional<int> Check(const TUpgradeCheckInput &input);

signals:
    void message1128(int wParam);

protected:
    void run() override;

private:
    TUpgradeCheckInput input_;
};

// Starts one check of the current login on its own thread. onMessage (message 1128) runs on receiver's thread,
// and never once receiver is gone. Nobody waits for the thread.
void StartUpgradeCheck(QObject *receiver, std::function<void(int wParam)> onMessage);
