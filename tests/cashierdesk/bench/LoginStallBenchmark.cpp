// login_stall_benchmark: how long the cashier desk's screen stops turning while a login waits for a slow cloud.
// Starts the cloud simulator with the demo shop, makes its answers come after DELAY ms (default 3000), opens the
// login dialog with the real working window on a fresh station and presses "确定"; a 1 ms timer on the screen's
// thread records the longest gap between two of its turns until the attempt has ended. Prints the figures.
//
//     login_stall_benchmark [DELAY_MS] [SCREENSHOT.png]
#include "CloudsimRun.h"
#include "QtPrompts.h"
#include "TestSupport.h"
#include "dmPub.h"
#include "frm_SysLogin.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace {

struct TStall {
    qint64 longestMs = 0;
    qint64 totalMs = 0;
    int turns = 0;
    TLoginOutcome::TKind outcome = TLoginOutcome::NoAnswer;
};

TStall MeasureLogin(TfrmSysLogin &dialog) {
    TStall stall;
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        stall.longestMs = std::max(stall.longestMs, now - last);
        last = now;
        ++stall.turns;
    });
    probe.start(1);
    QEventLoop loop;
    QObject::connect(&dialog, &TfrmSysLogin::attemptFinished, &loop, [&](TLoginOutcome::TKind kind) {
        stall.outcome = kind;
        loop.quit();
    });
    QTimer::singleShot(0, dialog.btnOK, &QPushButton::click);
    loop.exec();
    stall.longestMs = std::max(stall.longestMs, clock.elapsed() - last);
    stall.totalMs = clock.elapsed();
    return stall;
}

const char *OutcomeName(TLoginOutcome::TKind kind) {
    switch (kind) {
    case TLoginOutcome::NoAnswer:
        return "no answer";
    case TLoginOutcome::Refused:
        return "refused";
    case TLoginOutcome::LoggedIn:
        return "logged in";
    }
    return "?";
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const int delayMs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 3000;
    const QString screenshot = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    TCloudsimRun cloud;
    if (!cloud.start()) {
        std::fprintf(stderr, "cloudsim did not start\n");
        return 1;
    }
    TQtPrompts prompts;
    SetPrompts(&prompts);
    auto run = [&](int timeoutMs, const char *what) {
        TTempStation station;
        station.setIni("cloud/login_url", cloud.loginUrl());
        station.setIni("cloud/sync_url", cloud.syncUrl());
        station.setIni("cloud/timeout_ms", timeoutMs);
        TDmConn dm;
        if (dm.Start() != TDmStartResult::Ready)
            return;
        dm.Exec("insert into t_book(billno, foodname) values('1', '茶')"); // the benchmark times the login alone
        TfrmSysLogin dialog;
        dialog.show();
        dialog.edtUser->setText("8001");
        dialog.edtPassWord->setText("8888");
        QApplication::processEvents();
        if (!screenshot.isEmpty() && timeoutMs > delayMs)
            dialog.grab().save(screenshot);
        const TStall stall = MeasureLogin(dialog);
        std::printf("%-44s outcome %-10s total %6lld ms  longest stall %4lld ms  (%d turns of a 1 ms timer)\n", what,
                    OutcomeName(stall.outcome), static_cast<long long>(stall.totalMs),
                    static_cast<long long>(stall.longestMs), stall.turns);
    };
    // The message box of a failed login would wait for a click: answer it at once.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget *box = QApplication::activeModalWidget(); box && box->inherits("QMessageBox"))
            box->close();
    });
    closer.start(50);

    run(10000, "login, cloud answers at once");
    cloud.setFault({{"kind", "delay"}, {"ms", delayMs}});
    run(10000, qPrintable(QString("login, cloud answers after %1 ms").arg(delayMs)));
    run(1000, qPrintable(QString("login, %1 ms cloud, 1000 ms time-out").arg(delayMs)));
    SetPrompts(nullptr);
    return 0;
}
