/*
 * Runs statements on a connection with values bound by name, turns every refused prepare or exec
 * into a TDbError with the database's message, and wraps work in a write transaction that commits
 * or rolls back.
 */
#include "dmSql.h"

#include <QSqlError>

TDbError::TDbError(const QString &message) : std::runtime_error(message.toStdString()), message_(message) {}

QSqlQuery RunSql(const QSqlDatabase &db, const QString &sql, const QVariantMap &params) {
    QSqlQuery query(db);
    if (!query.prepare(sql))
        throw TDbError(query.lastError().text());
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!query.exec())
        throw TDbError(query.lastError().text());
    return query;
}

void RunInTransaction(const QSqlDatabase &db, const std::function<void()> &work) {
    RunSql(db, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        work();
        RunSql(db, QStringLiteral("COMMIT"));
    } catch (...) {
        // A plain query rather than RunSql, so a failing rollback reports nothing and cannot
        // replace the error that the next line passes on.
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}
