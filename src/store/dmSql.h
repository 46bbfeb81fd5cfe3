#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <stdexcept>

// A statement that the database refused: carries the database's own message.
class TDbError : public std::runtime_error {
public:
    explicit TDbError(const QString &message);
    QString message() const { return message_; }

private:
    QString message_;
};

// Runs one statement on the connection. Every value from outside goes in params, bound by placeholder name
// (the key is the name without its ":", so {{"billno", no}} fills ":billno" wherever it appears).
// Returns the executed query (rows for a select, lastInsertId / numRowsAffected otherwise); throws TDbError.
QSqlQuery RunSql(const QSqlDatabase &db, const QString &sql, const QVariantMap &params = {});

// Runs work inside one write transaction of the connection. The write lock is taken at the start
// (BEGIN IMMEDIATE), so the other program waits its turn instead of failing half-way. Commits when work
// returns; rolls back and lets the error through when it throws.
void RunInTransaction(const QSqlDatabase &db, const std::function<void()> &work);
