// Figures, not a test: how long each report takes over a large history and over a busy day.
//
//   reports_benchmark [--file PATH] [--days N] [--fresh]
//
// The history holds 1,000,000 bills with 5 dish lines each (5,000,000 dish rows) and one payment each, spread
// evenly over N days (default 1096, three years: about 910 bills a day) ending 2025-12-31; today (2026-01-01)
// holds a busy day of 2,000 bills, 10,000 dish lines and 2,000 payments in the live tables. The file is made once
// with the station schema (its indexes included) and kept for the next run unless --fresh is given. Each report
// runs for the month 2025-11-01 .. 2025-11-30 and for today: the first run and the median of five more.
#include "dmReports.h"
#include "dmSchema.h"
#include "dmSql.h"
#include "dmSqlFunctions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>

namespace {

constexpr qint64 kBills = 1'000'000;
constexpr int kLinesPerBill = 5;
constexpr int kBusyDayBills = 2'000;
const QDate kToday(2026, 1, 1);

// Bill number i of count, spread over the days before `last`; the hours of a day run from 10:30 to 22:30.
QString BillDateSql(const QString &i, const QString &count, int days, const QDate &first) {
    return QStringLiteral("strftime('%Y-%m-%d %H:%M:%S', julianday('%1 10:30:00') + (%2 * %3 / %4) + "
                          "((%2 * %3 % %4) * 12.0 / %4) / 24.0)")
        .arg(first.toString(Qt::ISODate), i, QString::number(days), count);
}

// Bills and their dish lines and payments: heads into headTable, lines into bodyTable, payments into t_PayLog.
void Fill(const QSqlDatabase &db, const QString &headTable, const QString &bodyTable, qint64 bills, int days,
          const QDate &first) {
    const QString count = QString::number(bills);
    const QString sequence = QStringLiteral("WITH RECURSIVE seq(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM seq "
                                            "WHERE i < %1) ")
                                 .arg(bills * kLinesPerBill - 1);
    const QString billOfLine = QStringLiteral("(i / %1)").arg(kLinesPerBill);
    RunSql(db, sequence + QStringLiteral("INSERT INTO %1(SID, billno, billdate, tablenum, qty, amount, paid, "
                                         "username, status, printed) "
                                         "SELECT i + 1, 'H' || i, %2, 'A' || (i % 40), %3, 60 + (i % 300), "
                                         "60 + (i % 300), '服务员' || (i % 12), 2, 1 FROM seq WHERE i < %4")
                              .arg(headTable, BillDateSql(QStringLiteral("i"), count, days, first),
                                   QString::number(kLinesPerBill * 2), count));
    // 120 dishes; every 37th line of a dish at a second price; every 50th line cancelled.
    RunSql(db, sequence + QStringLiteral("INSERT INTO %1(SID, billno, billdate, foodno, foodname, price, qty, status, "
                                         "printed) "
                                         "SELECT i + 1, 'H' || %2, %3, (i * 7919) % 120, '菜品' || ((i * 7919) % 120), "
                                         "10 + ((i * 7919) % 120) % 50 + (CASE WHEN i % 37 = 0 THEN 2 ELSE 0 END), "
                                         "1 + i % 3, CASE WHEN i % 50 = 0 THEN -1 ELSE 1 END, 1 FROM seq")
                              .arg(bodyTable, billOfLine, BillDateSql(billOfLine, count, days, first)));
    RunSql(db, sequence + QStringLiteral("INSERT INTO t_PayLog(SID, billno, userno, billdate, paytype, payway, payval) "
                                         "SELECT i + 1, 'H' || i, 'c0' || (i % 3), %1, '微信支付', i % 3, "
                                         "60 + (i % 300) FROM seq WHERE i < %2")
                              .arg(BillDateSql(QStringLiteral("i"), count, days, first), count));
}

double Millis(const QElapsedTimer &timer) {
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QString file = QStringLiteral("/tmp/dukapo-reports-benchmark.db");
    int days = 1096;
    bool fresh = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--file") && i + 1 < args.size())
            file = args.at(++i);
        else if (args.at(i) == QLatin1String("--days") && i + 1 < args.size())
            days = args.at(++i).toInt();
        else if (args.at(i) == QLatin1String("--fresh"))
            fresh = true;
        else {
            std::fprintf(stderr, "usage: reports_benchmark [--file PATH] [--days N] [--fresh]\n");
            return 2;
        }
    }
    // A file made with the same figures is used again.
    const QString marker = QStringLiteral("%1 bills over %2 days").arg(kBills).arg(days);
    QFile done(file + QStringLiteral(".done"));
    if (!fresh)
        fresh =
            !QFileInfo::exists(file) || !done.open(QIODevice::ReadOnly) || QString::fromUtf8(done.readAll()) != marker;
    done.close();

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    if (fresh) {
        QFile::remove(file);
        QFile::remove(file + QStringLiteral("-wal"));
        QFile::remove(file + QStringLiteral(".done"));
    }
    db.setDatabaseName(file);
    if (!db.open()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(file));
        return 1;
    }
    try {
        RegisterSqlFunctions(db);
        RunSql(db, QStringLiteral("PRAGMA journal_mode=WAL"));
        if (fresh) {
            std::printf("making %s: %lld bills, %lld dish lines and %lld payments over %d days, and a busy day\n",
                        qPrintable(file), kBills, kBills * kLinesPerBill, kBills, days);
            std::fflush(stdout);
            QElapsedTimer timer;
            timer.start();
            UpgradeSchema(db);
            RunSql(db, QStringLiteral("PRAGMA synchronous=OFF"));
            RunInTransaction(db, [&] {
                Fill(db, QStringLiteral("t_saveHead"), QStringLiteral("t_saveBody"), kBills, days,
                     kToday.addDays(-days));
                Fill(db, QStringLiteral("t_orderHead"), QStringLiteral("t_orderBody"), kBusyDayBills, 1, kToday);
            });
            RunSql(db, QStringLiteral("ANALYZE"));
            RunSql(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            done.open(QIODevice::WriteOnly);
            done.write(marker.toUtf8());
            std::printf("made in %.1f s, file %.0f MiB\n", timer.elapsed() / 1000.0,
                        QFileInfo(file).size() / 1048576.0);
        } else {
            std::printf("using %s (%s)\n", qPrintable(file), qPrintable(marker));
        }

        const QString names[] = {QStringLiteral("订单统计"), QStringLiteral("单品统计"), QStringLiteral("点菜统计"),
                                 QStringLiteral("营业统计"), QStringLiteral("收银记录")};
        const struct {
            const char *name;
            TReportRange range;
        } ranges[] = {{"month 2025-11", TReportRange::History(QDate(2025, 11, 1), QDate(2025, 11, 30))},
                      {"busy day", TReportRange::Today(kToday)}};
        std::printf("%-14s %-10s %8s %10s %12s\n", "range", "report", "rows", "first ms", "median ms");
        for (const auto &r : ranges) {
            for (int kind = 0; kind < 5; ++kind) {
                QElapsedTimer timer;
                timer.start();
                const qsizetype rows = QueryReport(db, TReportKind(kind), r.range).rows.size();
                const double first = Millis(timer);
                QList<double> runs;
                for (int run = 0; run < 5; ++run) {
                    timer.restart();
                    QueryReport(db, TReportKind(kind), r.range);
                    runs << Millis(timer);
                }
                std::sort(runs.begin(), runs.end());
                std::printf("%-14s %-10s %8lld %10.1f %12.1f\n", r.name, qPrintable(names[kind]),
                            static_cast<long long>(rows), first, runs.at(2));
            }
        }
    } catch (const TDbError &e) {
        std::fprintf(stderr, "database: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
