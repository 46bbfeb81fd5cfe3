#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <functional>

// Whether a connection can write: false for one that SQLite opened read-only (the file or its folder could not be
// written when it was opened). Such a connection stays read-only until it is opened again.
bool ConnectionWritable(const QSqlDatabase &db);
// No transaction and no statement under way: the connection can be closed and opened again without harm.
bool ConnectionIdle(const QSqlDatabase &db);
// A fresh connection to the file would be able to write now.
bool DatabaseFileWritable(const QString &file);

// Notices a station database that cannot be written and recovers from it: the operator is told (tray message and
// log, at most once every few minutes while it lasts), and once the file can be written again every connection of
// the data module is opened again. Checked by the print runs; the passes keep what reached paper meanwhile.
class TDbWriteWatch {
public:
    // How long the operator is left in peace after being told.
    static constexpr int RepeatSecs = 300;

    // notice(text) tells the operator; it is called on the thread that runs check().
    explicit TDbWriteWatch(std::function<void(const QString &)> notice);

    // Looks at the calling thread's connection of the data module.
    void check();

private:
    std::function<void(const QString &)> notice_;
    QDateTime toldAt_;
    bool unwritable_ = false;
};
