#include "ProcessList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <climits>
#include <unistd.h>

namespace {

const QString kProc = QStringLiteral("/proc/");

QByteArray ReadProcFile(const QString &pid, const char *entry) {
    QFile file(kProc + pid + QLatin1Char('/') + QLatin1String(entry));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// "pid (command) S ...": the state letter follows the last ")", since the command may hold one.
bool HasEnded(const QString &pid) {
    const QByteArray stat = ReadProcFile(pid, "stat");
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0 || close + 2 >= stat.size())
        return true; // gone while we looked
    const char state = stat.at(close + 2);
    return state == 'Z' || state == 'X';
}

QString ExecutablePath(const QString &pid) {
    char target[PATH_MAX];
    const ssize_t size =
        ::readlink(QFile::encodeName(kProc + pid + QStringLiteral("/exe")).constData(), target, sizeof target);
    if (size <= 0)
        return {};
    QString path = QFile::decodeName(QByteArray(target, size));
    // A program file replaced by an upgrade while running shows as "... (deleted)".
    const QString deleted = QStringLiteral(" (deleted)");
    if (path.endsWith(deleted))
        path.chop(deleted.size());
    return path;
}

// Every name under which the process may be asked for: full paths and file names.
QStringList NamesOf(const QString &pid) {
    QStringList names;
    const auto addPath = [&names](const QString &path) {
        if (path.isEmpty())
            return;
        names << path << QFileInfo(path).fileName();
    };
    addPath(ExecutablePath(pid));
    addPath(QFile::decodeName(ReadProcFile(pid, "cmdline").split('\0').value(0)));
    names << QString::fromUtf8(ReadProcFile(pid, "comm").trimmed());
    return names;
}

} // namespace

bool IsProcessRunning(const QString &name) {
    QStringList wanted{name};
    const QString exe = QStringLiteral(".exe");
    if (name.endsWith(exe, Qt::CaseInsensitive))
        wanted << name.chopped(exe.size());

    const QStringList pids = QDir(kProc).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        bool numeric = false;
        pid.toInt(&numeric);
        if (!numeric || HasEnded(pid))
            continue;
        for (const QString &candidate : NamesOf(pid))
            if (!candidate.isEmpty() && wanted.contains(candidate, Qt::CaseInsensitive))
                return true;
    }
    return false;
}
