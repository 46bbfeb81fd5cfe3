/*
 * Creates folders and files that only their owner can read, and narrows existing ones, using POSIX
 * calls so the mode is set when each is created. MakePrivateFile and MakePrivateDatabase build on
 * MakePrivateFolder and KeepPrivate. KeepPrivate uses lstat, so a symbolic link is judged by its
 * own mode and is never followed.
 */
#include "PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kPrivateFolder = 0700;
constexpr mode_t kPrivateFile = 0600;
constexpr mode_t kOthersBits = 077;

bool IsFolder(const QByteArray &path) {
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

bool MakePrivateFolder(const QString &folder) {
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (IsFolder(QFile::encodeName(clean)))
        return true;
    // Find the first missing folder from the top, then create it and those below it one by one.
    QStringList missing;
    QString existing = clean;
    // The walk goes upward from the end. For /a/b/c with only /a present, missing becomes [b, c]
    // and existing becomes /a, and then /a/b and /a/b/c are made in that order.
    while (!IsFolder(QFile::encodeName(existing))) {
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0) {
            missing.prepend(existing.mid(1));
            existing = QStringLiteral("/");
            break;
        }
        missing.prepend(existing.mid(slash + 1));
        existing.truncate(slash);
    }
    QString path = existing == QLatin1String("/") ? QString() : existing;
    for (const QString &name : missing) {
        path += QLatin1Char('/') + name;
        // EEXIST is accepted because another process may create the same folder in the meantime;
        // the final IsFolder check catches a name that exists as something other than a folder.
        if (::mkdir(QFile::encodeName(path).constData(), kPrivateFolder) != 0 && errno != EEXIST)
            return false;
    }
    return IsFolder(QFile::encodeName(clean));
}

bool MakePrivateFile(const QString &file) {
    if (!MakePrivateFolder(QFileInfo(file).absolutePath()))
        return false;
    const QByteArray name = QFile::encodeName(file);
    // O_EXCL never opens or truncates an existing file; that case falls through to the EEXIST
    // branch below.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateFile);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    // It exists already (or cannot be made, which the check below tells).
    return errno == EEXIST && KeepPrivate(file) && QFileInfo::exists(file);
}

bool KeepPrivate(const QString &file) {
    const QByteArray name = QFile::encodeName(file);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0)
        return errno == ENOENT;
    if ((st.st_mode & kOthersBits) == 0)
        return true;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::getuid())
        return false;
    // Masking with 0600 keeps only the owner's read and write bits, so 0644 becomes 0600 and 0444
    // becomes 0400.
    return ::chmod(name.constData(), st.st_mode & kPrivateFile) == 0;
}

bool MakePrivateDatabase(const QString &file) {
    bool ok = MakePrivateFile(file);
    for (const char *journal : {"-wal", "-shm", "-journal"})
        ok = KeepPrivate(file + QLatin1String(journal)) && ok;
    return ok;
}
