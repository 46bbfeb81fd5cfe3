/*
 * Takes an exclusive, non-blocking flock on the program's lock file and holds it until the
 * destructor closes the descriptor.
 */
#include "SingleInstance.h"

#include "PrivateFiles.h"
#include "StationSettings.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

TSingleInstance::TSingleInstance(const QString &program)
    : lockFile_(StationFolder() + program + QStringLiteral(".lock")) {
    MakePrivateFolder(StationFolder());
    fd_ = ::open(QFile::encodeName(lockFile_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        acquired_ = true;
        return;
    }
    int rc;
    // A signal interruption retries; contention or any other failure leaves acquired_ false.
    do {
        rc = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    acquired_ = rc == 0;
}

TSingleInstance::~TSingleInstance() {
    if (fd_ >= 0)
        ::close(fd_);
}
