#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <functional>
#include <stdexcept>

// The cloud's notion of now, as local time (the station's time stamps are local time too).
using TCloudClock = std::function<QDateTime()>;
TCloudClock SystemClock();

// The text form of a time in the cloud's rows: "yyyy-MM-dd HH:mm:ss".
QString TimeText(const QDateTime &when);

// A request the cloud turns down: the answer carries success "0" and this message.
class TRefusal : public std::runtime_error {
public:
    explicit TRefusal(const QString &message);
    QString message() const;
};

// The cloud's SQLite database on one connection. Every value is bound as a parameter.
class TCloudDb {
public:
    // Opens file (":memory:" keeps the data in memory) and creates the tables that are missing.
    explicit TCloudDb(const QString &file);
    ~TCloudDb();
    TCloudDb(const TCloudDb &) = delete;
    TCloudDb &operator=(const TCloudDb &) = delete;

    // Runs one statement with its values bound in order; throws when it fails.
    QSqlQuery run(const QString &sql, const QVariantList &values = {});
    // The first column of the first row, or an invalid value when there is no row.
    QVariant value(const QString &sql, const QVariantList &values = {});

    // Runs work in one transaction: committed when it returns, rolled back when it throws.
    template <class Work> auto transaction(Work &&work) {
        run(QStringLiteral("BEGIN IMMEDIATE"));
        try {
            if constexpr (std::is_void_v<decltype(work())>) {
                work();
                run(QStringLiteral("COMMIT"));
            } else {
                auto result = work();
                run(QStringLiteral("COMMIT"));
                return result;
            }
        } catch (...) {
            db_.rollback();
            throw;
        }
    }

private:
    void createSchema();

    QString connectionName_;
    QSqlDatabase db_;
};
