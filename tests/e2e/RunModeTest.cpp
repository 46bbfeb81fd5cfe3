// In the cloud view mode (1) and the local view mode (3) the service desk stores the cloud's orders but prints
// nothing, however long they are due.
#include "CloudsimRun.h"
#include "PrinterBank.h"
#include "StationRun.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// One station with its own cloud and printers, logged in to a run mode.
struct TModeRun {
    explicit TModeRun(int mode) : mode(mode) {}
    const int mode;
    TCloudsimRun cloud;
    TPrinterBank printers{{"80", "80", "56"}};
    TStationRun station{cloud};
};

} // namespace

TEST(E2eRunModeTest, TheViewModesStoreOrdersAndPrintNothing) {
    // Both modes side by side, so that they share the waiting.
    std::vector<std::unique_ptr<TModeRun>> runs;
    for (int mode : {1, 3}) {
        auto run = std::make_unique<TModeRun>(mode);
        ASSERT_EQ(StartShop(run->cloud, run->printers, run->station, mode), QString());
        ASSERT_FALSE(run->cloud.placeOrder("A01", {Dish(1037), Dish(1007, 1, "少辣"), Dish(1001)}, "叫上").isEmpty());
        runs.push_back(std::move(run));
    }

    for (auto &run : runs) {
        SCOPED_TRACE(run->mode);
        ASSERT_TRUE(WaitUntil(
            [&] {
                return run->station.value("select count(*) from t_orderHead").toInt() == 1 &&
                       run->station.value("select count(*) from t_orderBody").toInt() == 3;
            },
            30s))
            << run->station.deskOutput().toStdString();
    }
    // Due six seconds after the sync stored it, the head then sees at least two print ticks of six seconds.
    for (auto &run : runs)
        ASSERT_TRUE(WaitUntil(
            [&] {
                return run->station
                           .value("select count(*) from t_orderHead where syndate <= "
                                  "datetime('now','localtime','-21 seconds')")
                           .toInt() == 1;
            },
            60s));

    for (auto &run : runs) {
        SCOPED_TRACE(run->mode);
        for (int printer : {OrderPrinter, Kitchen1, Kitchen2})
            EXPECT_EQ(run->printers.jobCount(printer), 0) << run->printers.output().toStdString();
        EXPECT_EQ(run->station.value("select printed || '/' || ltag || '/' || status from t_orderHead").toString(),
                  "0/0/0");
        EXPECT_EQ(
            run->station.value("select count(*) from t_orderBody where printed=0 and ltag=0 and status=0").toInt(), 3);
        EXPECT_TRUE(run->station.terminateDesk()) << "the desk did not end on SIGTERM";
    }
}
