// ordering_benchmark: figures of the ordering dialog, not a test.
//   1. the longest stall of the screen's event loop while setorder waits for a cloud that answers after 3 s;
//   2. paging the dish grid of 500 dishes with pictures: time per page (page change and repaint), while the
//      pictures are still being decoded and once they are all kept.
#include "CloudsimRun.h"
#include "DeskRig.h"
#include "DishGrid.h"
#include "DishPictures.h"
#include "dmPub.h"
#include "frm_DlgOrder.h"
#include "utSystemConst.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

void SetOrderStall() {
    TCloudsimRun cloud;
    if (!cloud.start())
        return;
    TDeskRig rig(cloud.loginUrl(), cloud.syncUrl());
    cloud.setFault({{QStringLiteral("kind"), QStringLiteral("delay")}, {QStringLiteral("ms"), 3000}});
    TfrmDlgOrder dialog(QStringLiteral("A01"), QStringLiteral("0"), QStringLiteral("订单打印机"));
    dialog.setQuestions({[](const QString &) { return true; }, [](const TDish &) { return std::nullopt; }});
    dialog.resize(1366, 768);
    dialog.show();
    TDish dish;
    dish.sid = 1011;
    dish.foodname = QStringLiteral("水煮牛肉");
    dish.portions = {{QStringLiteral("大份"), TCurrency::FromInt(78)}};
    for (int i = 0; i < 3; ++i)
        dialog.basket()->append(MakePick(dish, 0, QStringLiteral("加辣")));

    TStallProbe probe;
    dialog.btnSaveClick();
    while (dialog.busy() && probe.elapsedMs() < 30000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    std::printf("setorder against a cloud answering after 3 s: answered after %lld ms, longest event-loop stall "
                "%lld ms, dialog %s\n",
                static_cast<long long>(probe.elapsedMs()), static_cast<long long>(probe.worstMs()),
                dialog.isVisible() ? "still open" : "closed");
}

struct TFigures {
    double median = 0;
    double max = 0;
};

TFigures Summary(QList<double> values) {
    std::sort(values.begin(), values.end());
    return {values.at(values.size() / 2), values.last()};
}

// Pages through every dish once, forward; the time of each page change with its repaint.
TFigures PageThrough(TDishGrid &grid) {
    QList<double> times;
    while (grid.firstShown() != 0)
        grid.previousPage();
    QElapsedTimer clock;
    for (int shown = grid.firstShown();; shown = grid.firstShown()) {
        clock.start();
        grid.nextPage();
        grid.repaint();
        QApplication::processEvents();
        times.append(clock.nsecsElapsed() / 1e6);
        if (grid.firstShown() == shown)
            break;
    }
    return Summary(times);
}

void Paging() {
    TDeskRig rig(QStringLiteral("http://127.0.0.1:9/login.php"), QStringLiteral("http://127.0.0.1:9/syn.php"));
    const QString images = SysInfo.Path.get() + QStringLiteral("images/");
    QDir().mkpath(images);
    DmConn().Transaction([&] {
        for (int i = 0; i < 500; ++i) {
            // A photo-sized JPEG per dish, as the cloud's pictures are.
            QImage photo(800, 600, QImage::Format_RGB32);
            photo.fill(QColor::fromHsv(i * 7 % 360, 120, 220));
            QPainter painter(&photo);
            painter.setBrush(Qt::white);
            painter.drawEllipse(QPoint(400, 300), 300, 220);
            painter.end();
            const QString file = QStringLiteral("d%1.jpg").arg(i);
            photo.save(images + file, "JPG", 85);
            DmConn().Exec(QStringLiteral("insert into t_book (SID,userno,foodname,py,typeno,volume,price,unit,image) "
                                         "values (:sid,'8001',:name,'cp',1,0,28,'份',:image)"),
                          {{QStringLiteral("sid"), 5000 + i},
                           {QStringLiteral("name"), QStringLiteral("测试菜品%1").arg(i)},
                           {QStringLiteral("image"), file}});
        }
    });
    TfrmDlgOrder dialog(QStringLiteral("A01"), QStringLiteral("0"), QString());
    dialog.resize(1920, 1080);
    dialog.show();
    QApplication::processEvents();
    TDishGrid &grid = *dialog.dishGrid();
    const TFigures cold = PageThrough(grid);
    // Every page asked for its pictures; page again once they are all decoded and kept.
    TDishPictures *pictures = dialog.findChild<TDishPictures *>();
    QElapsedTimer decoding;
    decoding.start();
    while (pictures->decodedCount() < 500 && decoding.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    std::printf("500 pictures decoded and kept %lld ms after the first pass\n",
                static_cast<long long>(decoding.elapsed()));
    const TFigures warm = PageThrough(grid);
    std::printf("dish grid, 500 dishes with 800x600 JPEG pictures, 1920x1080: first pass (pictures decoding on a "
                "worker) median %.2f ms, max %.2f ms per page; pictures kept: median %.2f ms, max %.2f ms per page\n",
                cold.median, cold.max, warm.median, warm.max);
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetOrderStall();
    Paging();
    return 0;
}
