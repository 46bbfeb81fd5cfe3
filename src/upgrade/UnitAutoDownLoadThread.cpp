/*
 * Runs the release check on a worker thread. FromLogin takes a snapshot of the login, the settings
 * and a connection test on the screen's thread. The thread then passes that snapshot to Check.
 * Check asks the version URL and compares the offered release with the built-in one. For a newer
 * release it downloads the installer into upgrade/, verifies it against the answer's SHA-256 and
 * remembers it for the hash check just before launch. Check leaves the version, path and notes in
 * SysInfo, where the offer dialog reads them once message 1128 arrives on the receiver's thread.
 */
#include "UnitAutoDownLoadThread.h"

#include "HttpClient.h"
#include "NetworkState.h"
#include "PrivateFiles.h"
#include "StationSettings.h"
#include "UpgradeRelease.h"
#include "uCloudActions.h"
#include "uRestJsonBean.h"
#include "utFunctions.h"
#include "utSystemConst.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <exception>

namespace {

// An installer is a few megabytes at most; a slow line gets this long for it.
constexpr int kDownloadMs = 10 * 60 * 1000;
constexpr qint64 kMegabyte = 1024 * 1024;

// Fetches url into path, replacing an earlier file of that name; empty when done, else why not.
QString Download(const QString &url, const QString &path, qint64 maxBytes) {
    // The old file is removed first, so a failed or refused download never leaves an earlier
    // installer under this name.
    QFile::remove(path);
    if (!url.startsWith(QLatin1String("http://")) && !url.startsWith(QLatin1String("https://")))
        return QStringLiteral("下载地址不是 http(s)：") + url;
    if (!MakePrivateFolder(QFileInfo(path).path()))
        return QStringLiteral("无法创建文件夹 ") + QFileInfo(path).path();
    // The long kDownloadMs applies here instead of the version request's timeout, and the whole
    // body is held in memory before anything is written.
    const THttpResult result = THttpClient(kDownloadMs, maxBytes).get(url);
    if (!result.ok)
        return result.error;
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed or short
    // write leaves no partial installer behind.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(result.body) != result.body.size() || !file.commit())
        return file.errorString();
    return {};
}

} // namespace

TUpgradeCheckInput TUpgradeCheckInput::FromLogin() {
    TUpgradeCheckInput input;
    input.versionUrl = VersionRequest(CurrentLogin());
    input.stationFolder = SysInfo.Path.get().isEmpty() ? StationFolder() : SysInfo.Path.get();
    input.builtInVersion = GetAppVersion();
    input.timeoutMs = Settings().timeoutMs;
    input.maxAnswerBytes = Settings().maxAnswerMb * kMegabyte;
    // Stored as a function, so the connection state is read when Check runs on the worker thread,
    // not when the snapshot is taken.
    input.connected = [] { return IsNetworkConnected(); };
    return input;
}

TAutoDownLoadThread::TAutoDownLoadThread(TUpgradeCheckInput input) : input_(std::move(input)) {
    // Pairs with the new in StartUpgradeCheck: the thread object deletes itself once run has
    // returned.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TAutoDownLoadThread::run() {
    try {
        if (const std::optional<int> wParam = Check(input_))
            emit message1128(*wParam);
    } catch (...) {
        // Errors never leave the thread.
    }
}

std::optional<int> TAutoDownLoadThread::Check(const TUpgradeCheckInput &input) {
    // An empty connected function skips the connection test instead of failing the check.
    if (input.connected && !input.connected())
        return std::nullopt;
    try {
        const THttpResult answer = THttpClient(input.timeoutMs, input.maxAnswerBytes).get(input.versionUrl);
        // A transport failure becomes an exception, so the outer catch logs it and no message goes
        // out.
        if (!answer.ok)
            throw std::runtime_error(answer.error.toStdString());
        const QString text = answer.text();
        // An answer without the word success is neither logged nor answered with a message.
        if (!text.contains(QLatin1String("success")))
            return std::nullopt;
        TRestJsonBean bean(text);
        if (bean.success() != QLatin1String("1"))
            return std::nullopt;
        const QString newVersion = bean.dataValue(QStringLiteral("version"));
        const QString url = bean.dataValue(QStringLiteral("url"));
        // The notes are stored even when the release turns out not to be newer.
        SysInfo.NewVerDesc = bean.dataValue(QStringLiteral("remark"));
        // Returning 0 sends message 1128 meaning no newer release; only a manual check shows
        // anything for it.
        if (!IsNewerRelease(newVersion, input.builtInVersion))
            return 0;

        const QString path = InstallerPath(input.stationFolder, newVersion);
        SysInfo.NewVer = newVersion;
        SysInfo.NewVerPath = path;
        // Downloaded code runs only when it is byte for byte what the cloud announced.
        QString sha256;
        // An EJsonError from dataValue leaves sha256 empty, and the next step turns that into a
        // logged refusal without downloading.
        try {
            sha256 = bean.dataValue(QStringLiteral("sha256"));
        } catch (const EJsonError &) {
        }
        QString problem = sha256.isEmpty() ? QStringLiteral("版本信息没有安装程序的校验值")
                                           : Download(url, path, input.maxAnswerBytes);
        if (problem.isEmpty())
            problem = InstallerProblem(path, sha256);
        // Every failure deletes the file, so an unverified installer never waits in upgrade/ to be
        // offered.
        if (!problem.isEmpty()) {
            QFile::remove(path);
            WriteLog(QStringLiteral("下载文件处理升级出错：") + newVersion + QLatin1Char(' ') + problem, true);
            return std::nullopt;
        }
        // Remembered so that the dialog hashes the same file against the same value again right
        // before running it.
        RememberCheckedInstaller(path, sha256);
        return 1;
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("下载线程出错：") + QString::fromUtf8(e.what()), true);
        return std::nullopt;
    }
}

void StartUpgradeCheck(QObject *receiver, std::function<void(int wParam)> onMessage) {
    auto *thread = new TAutoDownLoadThread(TUpgradeCheckInput::FromLogin());
    // Queued, so onMessage runs on receiver's thread, and Qt drops the connection when receiver is
    // destroyed.
    QObject::connect(thread, &TAutoDownLoadThread::message1128, receiver, std::move(onMessage), Qt::QueuedConnection);
    thread->start();
}
