/*
 * Appends a byte block to a shared file: it makes the folder private, opens the file for
 * appending, holds an exclusive flock while writing, then unlocks and closes.
 */
#include "LogFile.h"

#include "PrivateFiles.h"

#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

bool AppendLocked(const QString &filePath, const QByteArray &bytes) {
    if (!MakePrivateFolder(QFileInfo(filePath).absolutePath()))
        return false;
    const QByteArray name = QFile::encodeName(filePath);
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = false;
    if (::flock(fd, LOCK_EX) == 0) {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            // A write interrupted by a signal is retried, and a short write carries on from done.
            // An error or a zero-byte write ends the loop, which leaves ok false.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        ok = done == bytes.size();
        ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return ok;
}
