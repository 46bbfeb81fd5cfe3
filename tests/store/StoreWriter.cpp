// store_writer ROWS: starts the data module on the station of DUKAPO_HOME like a program does, prints "ready",
// waits for a line on its input (so that two writers begin together), then writes ROWS order heads: every second one as
// a single statement, the others inside a transaction that also counts up t_system.cleanMins by reading and writing it
// back. Prints "done" and ends with 0, or prints the error and ends with 1.
#include "dmPub.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;
    const QString writer = QString::number(QCoreApplication::applicationPid());
    TDmConn dm;
    if (dm.Start() != TDmStartResult::Ready) {
        std::fprintf(stderr, "start failed\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    char go[16];
    if (!std::fgets(go, sizeof go, stdin))
        return 1;
    try {
        const QString insert = QStringLiteral("insert into t_orderHead(billno, tablenum) values(:billno, :writer)");
        for (int i = 0; i < rows; ++i) {
            QThread::usleep(500); // a program does other work between its statements
            const QVariantMap values = {{QStringLiteral("billno"), QString::number(i)},
                                        {QStringLiteral("writer"), writer}};
            if (i % 2 == 0) {
                dm.Exec(insert, values);
                continue;
            }
            dm.Transaction([&] {
                QSqlQuery counter = dm.Exec(QStringLiteral("select cleanMins from t_system"));
                const int count = counter.next() ? counter.value(0).toInt() : 0;
                counter.finish();
                dm.Exec(QStringLiteral("update t_system set cleanMins=:count"), {{QStringLiteral("count"), count + 1}});
                dm.Exec(insert, values);
            });
        }
    } catch (const TDbError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("done\n");
    return 0;
}
