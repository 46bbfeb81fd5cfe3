/*
 * Holds the rules of the self-update. It decides whether an offered version is newer and builds
 * the installer's path from the version's numbers only. It hashes files with SHA-256 and keeps a
 * mutex-guarded table of installers that passed the check. That table lets the dialog hash the
 * copy in upgrade/ again before StartInstaller hands it to /bin/sh.
 */
#include "UpgradeRelease.h"

#include "utFunctions.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QStringList>

bool IsNewerRelease(const QString &offered, const QString &builtIn) {
    const QString difference = VersionDiff(offered, builtIn);
    if (difference.isEmpty())
        return false;
    // VersionSum refuses a negative part: a release below the built-in one in any part is not newer.
    return VersionSum(difference) > 0;
}

QString InstallerPath(const QString &stationFolder, const QString &version) {
    QStringList numbers;
    // toLongLong drops leading zeros and turns a part that is not a number into 0, so version
    // "1.03.1" gives "upgrade/1.3.1.run".
    for (const QString &part : version.split(QLatin1Char('.')))
        numbers << QString::number(part.trimmed().toLongLong());
    return stationFolder + QStringLiteral("upgrade/") + numbers.join(QLatin1Char('.')) + QStringLiteral(".run");
}

QString Sha256OfFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    // toHex yields lower-case digits, which is why the comparison below ignores case.
    return QString::fromLatin1(hash.result().toHex());
}

QString InstallerProblem(const QString &path, const QString &sha256) {
    const QFileInfo info(path);
    if (!info.isFile())
        return QStringLiteral("文件不存在");
    if (info.size() == 0)
        return QStringLiteral("文件为空");
    const QString actual = Sha256OfFile(path);
    if (actual.isEmpty())
        return QStringLiteral("文件无法读取");
    // The expected value is trimmed and compared without case, so an upper-case or padded hash
    // from the cloud still matches.
    if (sha256.isEmpty() || actual.compare(sha256.trimmed(), Qt::CaseInsensitive) != 0)
        return QStringLiteral("校验值不符（应为 %1，实为 %2，%3 字节）").arg(sha256, actual).arg(info.size());
    return {};
}

namespace {
// The download thread inserts into this table and the dialog reads it on the screen's thread, so
// every access takes checkedMutex.
QMutex checkedMutex;
QHash<QString, QString> checkedInstallers;
} // namespace

void RememberCheckedInstaller(const QString &path, const QString &sha256) {
    QMutexLocker lock(&checkedMutex);
    checkedInstallers.insert(path, sha256);
}

QString CheckedInstallerProblem(const QString &path) {
    QString sha256;
    {
        QMutexLocker lock(&checkedMutex);
        // The lock is released before hashing, so reading a large file does not hold up
        // RememberCheckedInstaller.
        sha256 = checkedInstallers.value(path);
    }
    return sha256.isEmpty() ? QStringLiteral("未经校验") : InstallerProblem(path, sha256);
}

bool StartInstaller(const QString &path, const QString &stationFolder) {
    // The station folder is both the installer's first argument and its working directory.
    return QProcess::startDetached(QStringLiteral("/bin/sh"), {path, stationFolder}, stationFolder);
}
