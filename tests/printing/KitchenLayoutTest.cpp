// Whole kitchen tickets as the printer receives them.
#include "PrintFixture.h"

namespace {

// Gives count empty lines at the given spacing, e.g. Blank(30, 5) yields five entries "30|", the
// feed at the foot of each ticket.
QStringList Blank(int spacing, int count) {
    return QStringList(count, QString::number(spacing) + QLatin1Char('|'));
}

} // namespace

TEST_F(PrintJobTest, KitchenTickets) {
    struct Case {
        const char *what;
        int listener;
        QString pageSize;
        QString orderTime;
        int w, h;
        QString table;
        QString remark;
        QStringList expected;
    };
    const QString longTable = QStringLiteral("VIP豪华大包厢一号房间A");
    // The expected lines show how the order time shapes the ticket: 叫上 adds a large heading at the
    // top, any other non-empty time adds a 预约 line at the foot, and no time adds neither. The
    // body's font size follows FONTWIDTH and FONTHIGH, with w1h1 when both are 0, and where the
    // print time appears it comes from the fixture clock, short on 56 mm and full on 80 mm.
    const QList<Case> cases{
        {"56 mm, hold until called", Paper56, "56MM", "叫上", 2, 2, "A01", "不要花生",
         QStringList{
             "32|[x=120 w3h3 B r3]叫  上",
             "32|",
             "32|",
             "30|[x=0 w2h2 B r3]A01         ",
             "30|",
             "30|[x=0 w2h2 B r3]宫保鸡丁/份(不要花生)",
             "30|",
             "30|[x=0 w2h2 B r3]数量：2--份   热菜    ",
             "30|",
             "30|[x=0 w2h2 B r3]打印：03-02 09:05",
         } + Blank(30, 5)},
        {"56 mm, booked, W = H = 0, long table name", Paper56, "56MM", "18:30", 0, 0, longTable, "",
         QStringList{
             "32|[x=0 w1h1 B r3]VIP豪华大",
             "32|",
             "32|[x=0 w1h1 B r3]宫保鸡丁/份",
             "32|",
             "32|[x=0 w1h1 B r3]数量：2--份   热菜    ",
             "32|",
             "32|[x=0 w1h1 B r3]打印：03-02 09:05",
             "32|",
             "32|[x=0 w1h1 B r3]预约：18:30",
         } + Blank(32, 5)},
        {"56 mm, no time", Paper56, "56MM", "", 1, 3, "A01", "",
         QStringList{
             "29|[x=0 w1h3 B r3]A01         ",
             "29|",
             "29|[x=0 w1h3 B r3]宫保鸡丁/份",
             "29|",
             "29|[x=0 w1h3 B r3]数量：2--份   热菜    ",
             "29|",
             "29|[x=0 w1h3 B r3]打印：03-02 09:05",
         } + Blank(29, 5)},
        {"80 mm, hold until called", Paper80, "80MM", "叫上", 2, 2, "A01", "不要花生",
         QStringList{
             "32|[x=216 w3h3 B r3]叫  上 ",
             "32|",
             "30|[x=0 w2h2 B r3]台号：A01      ",
             "30|",
             "30|[x=0 w2h2 B r3]菜名：宫保鸡丁/份(不要花生)  ",
             "30|",
             "30|[x=0 w2h2 B r3]数量：2--份   热菜    ",
             "30|",
             "30|[x=0 w2h2 B r3]2018-03-02 09:05:03",
         } + Blank(30, 4)},
        {"80 mm, fallback from a kitchen printer, W = H = 0, long table name", Paper80, "80MM", "厨房打印机01 设置错误",
         0, 0, longTable, "",
         QStringList{
             "32|[x=0 w1h1 B r3]台号：VIP",
             "32|",
             "32|[x=0 w1h1 B r3]菜名：宫保鸡丁/份",
             "32|",
             "32|[x=0 w1h1 B r3]数量：2--份   热菜    ",
             "32|",
             "32|[x=0 w1h1 B r3]预约：厨房打印机01 设置错误",
         } + Blank(32, 4)},
        {"80 mm, no time", Paper80, "80MM", "", 2, 2, "A01", "",
         QStringList{
             "30|[x=0 w2h2 B r3]台号：A01      ",
             "30|",
             "30|[x=0 w2h2 B r3]菜名：宫保鸡丁/份",
             "30|",
             "30|[x=0 w2h2 B r3]数量：2--份   热菜    ",
             "30|",
             "30|[x=0 w2h2 B r3]2018-03-02 09:05:03",
         } + Blank(30, 4)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // SysInfo is shared state, so each case sets its own font size; the fixture's SetUp puts
        // it back to 2 by 2 for the next test.
        SysInfo.FONTWIDTH = c.w;
        SysInfo.FONTHIGH = c.h;
        TPrintBase job;
        UseNetworkPrinter(job, c.listener, c.pageSize);
        // The order time goes in as the fifth argument; the table, remark and sizes are the other
        // values the cases vary.
        job.SetCookerBillPrepared(c.table, QStringLiteral("宫保鸡丁"), QStringLiteral("份"),
                                  QStringLiteral("2018-03-02 09:01:00"), c.orderTime, QStringLiteral("热菜"),
                                  QStringLiteral("王五"), QStringLiteral("2"), c.remark);
        ASSERT_TRUE(job.PrintCookerBillText());
        const auto printed = NextJob(c.listener);
        EXPECT_EQ(ReceiptLines(printed.job), c.expected);
        // A single cut, coming after the last expected line, so the blank feed is printed before
        // the paper is cut.
        EXPECT_EQ(printed.job.cutAfterLines, QList<int>{int(c.expected.size())});
    }
    // No case may raise a notice, not even the one whose time text names a wrongly set kitchen
    // printer.
    EXPECT_TRUE(prompts->calls().isEmpty());
}
