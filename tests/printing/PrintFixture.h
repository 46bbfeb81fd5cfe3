#pragma once

#include "TestSupport.h"
#include "Unt_PrintBase.h"
#include "VirtualPrinterProcess.h"
#include "utSystemConst.h"

#include <gtest/gtest.h>

// A station with a shop record, scripted notices, a clock at 2018-03-02 09:05:03 and one vprinter program for
// the whole suite with an 80 mm (listener 0) and a 56 mm (listener 1) printer.
class PrintJobTest : public ::testing::Test {
protected:
    static constexpr int Paper80 = 0;
    static constexpr int Paper56 = 1;

    static void SetUpTestSuite() { printer = new TVirtualPrinterProcess({QStringLiteral("80"), QStringLiteral("56")}); }
    static void TearDownTestSuite() {
        delete printer;
        printer = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(printer->started()) << printer->output().toStdString();
        SysInfo.CompanyName = QStringLiteral("青禾小馆");
        SysInfo.Address = QStringLiteral("南宁市民族大道1号");
        SysInfo.Tel = QStringLiteral("0771-5551234");
        SysInfo.Fax = QStringLiteral("0771-5554321");
        SysInfo.FONTWIDTH = 2;
        SysInfo.FONTHIGH = 2;
        SysInfo.SHOWWARING = true;
    }

    // Points the job at a network printer of the vprinter program.
    static void UseNetworkPrinter(TPrintBase &job, int listener, const QString &pageSize) {
        job.Printer() = {
            QStringLiteral("订单打印机"), printer->address(listener), TPrintBase::ModelNetwork, {}, pageSize};
    }

    // The next job that the listener receives.
    static TVirtualPrinterProcess::TJobFiles NextJob(int listener) {
        static int seen[2] = {0, 0};
        return printer->job(listener, ++seen[listener]);
    }

    static inline TVirtualPrinterProcess *printer = nullptr;
    TTempStation station;
    TScopedPrompts prompts;
    TScopedClock clock{QDateTime(QDate(2018, 3, 2), QTime(9, 5, 3))};
};
