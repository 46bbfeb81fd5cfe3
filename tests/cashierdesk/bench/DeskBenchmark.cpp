// Figures of the cashier desk, not a test:
//   1. one board tick over 200 rooms on the screen's thread: parsing the answer and updating the board model,
//      and the whole window tick (parse, model, counters, view);
//   2. the longest stall of the screen's event loop while the refresh ticks run against a dead cloud (a server
//      that takes connections and never answers) and against a closed port.
#include "BoardRead.h"
#include "DeskRig.h"
#include "RoomBoardModel.h"
#include "UnitRefreshRoomThread.h"
#include "uHTTPS.h"
#include "uMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTcpServer>

#include <algorithm>
#include <cstdio>

namespace {

QString Answer(int rooms, int round) {
    QJsonArray rows;
    for (int i = 0; i < rooms; ++i) {
        const int status = (i + round) % 7 == 0 ? 1 : (i % 5 == 0 ? 2 : -1);
        rows.append(QJsonObject{{"roomname", QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0'))},
                                {"statu", QString::number(status)},
                                {"roomtype", i % 4 == 0 ? "1" : "0"},
                                {"billno", status < 0 ? QString() : QStringLiteral("C%1").arg(i + round)},
                                {"amount", status < 0 ? "0" : "128.50"},
                                {"print", "订单打印机"},
                                {"area", i < 100 ? "大厅" : "二楼"},
                                {"remark", ""},
                                {"username", "小王"}});
    }
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"success", "1"}, {"msg", "ok"}, {"count", rooms}, {"data", rows}})
            .toJson(QJsonDocument::Compact));
}

struct TFigures {
    double median = 0;
    double max = 0;
};

TFigures Summary(QList<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms.at(ms.size() / 2), ms.last()};
}

void BoardTick() {
    const int rounds = 200;
    QList<QString> answers;
    for (int round = 0; round < 7; ++round)
        answers.append(Answer(200, round));

    TRoomBoardModel model;
    QList<double> parse, update;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        const TBoardRead read = ReadRoomStatusAnswer(answers.at(i % answers.size()));
        parse.append(timer.nsecsElapsed() / 1e6);
        timer.restart();
        model.apply(read.tiles);
        update.append(timer.nsecsElapsed() / 1e6);
    }
    const TFigures p = Summary(parse), u = Summary(update);
    std::printf("board tick, 200 rooms: parse median %.2f ms (max %.2f), model update median %.3f ms (max %.3f)\n",
                p.median, p.max, u.median, u.max);

    TDeskRig rig(QStringLiteral("http://127.0.0.1:9/login.php"), QStringLiteral("http://127.0.0.1:9/syn.php"));
    QString current = answers.first();
    TfrmMain window(rig.services(), [&current](const QString &) { return current; });
    window.resize(1366, 768);
    window.show();
    QList<double> ticks;
    for (int i = 0; i < rounds; ++i) {
        current = answers.at(i % answers.size());
        window.roomStatusSlot()->put(current);
        QElapsedTimer timer;
        timer.start();
        window.TimerRefreshTimer();
        QApplication::processEvents(); // the view repaints what changed
        ticks.append(timer.nsecsElapsed() / 1e6);
    }
    const TFigures t = Summary(ticks);
    std::printf("window tick, 200 rooms (parse, model, counters, repaint): median %.2f ms, max %.2f ms\n", t.median,
                t.max);
}

// Runs the window's refresh for seconds with a 10 ms probe timer and reports the longest gap beyond 10 ms.
double LongestStall(TfrmMain &window, int seconds) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.elapsed();
    qint64 worst = 0;
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        worst = std::max(worst, now - last - 10);
        last = now;
    });
    window.TimerRefresh.setInterval(500); // ten times the ticks of the real window
    window.TimerRefresh.start();
    probe.start();
    while (clock.elapsed() < seconds * 1000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return double(worst);
}

void DeadCloud() {
    QTcpServer blackHole; // takes connections into its backlog and never answers
    blackHole.listen(QHostAddress::LocalHost);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(blackHole.serverPort());
    {
        TDeskRig rig(base + QStringLiteral("/login.php"), base + QStringLiteral("/syn.php"), 3000);
        TfrmMain window(rig.services(), HttpGet);
        window.resize(1366, 768);
        window.show();
        const double stall = LongestStall(window, 20);
        std::printf("refresh ticks against a cloud that never answers (3 s time-out), 20 s: longest event-loop "
                    "stall %.0f ms; failures in a row %d\n",
                    stall, window.roomStatusSlot()->failureCount());
    }
    {
        const int closed = FreeTcpPort();
        const QString url = QStringLiteral("http://127.0.0.1:%1").arg(closed);
        TDeskRig rig(url + QStringLiteral("/login.php"), url + QStringLiteral("/syn.php"), 3000);
        TfrmMain window(rig.services(), HttpGet);
        window.resize(1366, 768);
        window.show();
        const double stall = LongestStall(window, 10);
        std::printf(
            "refresh ticks against a closed port, 10 s: longest event-loop stall %.0f ms; network pane \"%s\"\n", stall,
            qPrintable(window.netspan->text()));
    }
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BoardTick();
    DeadCloud();
    return 0;
}
