#pragma once

#include <QString>

#include <functional>

// What the cashier desk does on its way out, after the staff confirmed the exit: the service desk is told to stop,
// the login ends in the cloud, earlier days' orders move to history, the daily backup is taken, and from 17:00
// the backups and logs are pruned and the database compacted; the service desk is ended by its caption in any case
// and the spare copy Data/kdb.back is rewritten. Each step logs its own failure and the sequence goes on.
//
// Blocking and widget-free: the screen runs it on workers while the working window shows. It comes in two parts
// because the compaction and the spare copy need every connection of this program closed: the first part works
// through the calling thread's connection, the second only on files and connections of its own. Between the two
// the data module's connections are closed on their own thread.

// The effects outside the database, one function each, so that the sequence reads like the steps it takes.
struct TExitServices {
    std::function<void()> postStopMessage;         // "MyMessage" to the window captioned "青禾收银打印服务台"
    std::function<void()> logout;                  // the cloud's logout of the login; throws on failure
    std::function<void()> killServiceDesk;         // ends the process of that window, when there is one
    std::function<void(int ms)> pause;             // lets the service desk finish before it is ended
    std::function<void(const QString &)> progress; // the working window's text

    // The station's own: the stop channel, the cloud, the process of the service desk, the real time.
    static TExitServices Station();
};

// Hour from which the exit also prunes and compacts.
constexpr int kCompactionHour = 17;
// Days the backups, the run-time logs and the print journal are kept when the exit prunes.
constexpr int kKeepDays = 5;

// Stop message, logout, doubled heads, history, doubled history dishes, daily backup; from 17:00 the print
// journal's rows older than the logs that are kept.
void RunExitDatabaseSteps(const TExitServices &services);
// From 17:00: pruning of DataBack/ and Logs/, the pause, the end of the service desk, compaction. Then, at any
// hour, the end of the service desk and the spare copy. Uses no connection of the data module.
void RunExitFileSteps(const TExitServices &services);
// Both parts on the data module's own thread, its connections closed between them.
void RunExitUpkeep(const TExitServices &services);
