#pragma once

#include <QString>

// One running copy of a program per station folder.
//
// The lock is an flock on the file "<program>.lock" in the station folder, held for the life of this object.
// The kernel drops it when the process ends in any way (crash, SIGKILL), so a dead copy never blocks the next
// start; the descriptor is not inherited by programs started from here.
//
//     TSingleInstance instance(QStringLiteral("DUKAPOSVR"));
//     if (!instance.acquired())
//         return 0; // another copy runs on this station: end at once, silently
class TSingleInstance {
public:
    // program: "DUKAPOSVR" for the service desk, "DUKAPOSOFTWARE" for the cashier desk.
    explicit TSingleInstance(const QString &program);
    ~TSingleInstance();
    TSingleInstance(const TSingleInstance &) = delete;
    TSingleInstance &operator=(const TSingleInstance &) = delete;

    // False when another process holds the lock of this program on this station. When the lock file cannot be
    // created at all (unwritable station folder) the copy is let run: the start-up that follows reports the
    // folder's trouble where the staff can see it.
    bool acquired() const { return acquired_; }
    QString lockFile() const { return lockFile_; }

private:
    QString lockFile_;
    int fd_ = -1;
    bool acquired_ = false;
};
