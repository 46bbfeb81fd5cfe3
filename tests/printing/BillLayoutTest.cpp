// Whole bills and test pages as the printer receives them, decoded line by line.
#include "PrintFixture.h"

namespace {

// Builds one bill line; SID and name both take the dish name, and both prices are parsed and then
// dereferenced, so each string must be a valid amount.
TDetailLine Dish(const QString &name, const QString &unit, const QString &price, const QString &costprice, int qty,
                 int status, const QString &hobby = {}) {
    TDetailLine line;
    line.SID = name;
    line.foodname = name;
    line.unit = unit;
    line.price = *TCurrency::Parse(price);
    line.costprice = *TCurrency::Parse(costprice);
    line.qty = qty;
    line.status = status;
    line.hobby = hobby;
    return line;
}

// A bill with a thousands separator, a gift line with both markers, a cancelled line and a discounted line.
void FillBill(TPrintBase &job) {
    job.Bill().TableNum = QStringLiteral("A01");
    job.Bill().BillNo = QStringLiteral("B001");
    job.Bill().UserName = QStringLiteral("王五");
    job.Bill().BillDateTime = QStringLiteral("2018-03-02 09:00:00");
    job.Bill().Amount = TCurrency::Parse("2518");
    // Amount is set, not summed: 1234.5×2 + 0 + 12.5×2 + 8×3 = 2518, leaving out the cancelled
    // fish, which matches the total printed on the full bills.
    job.Datase() = {
        Dish(QStringLiteral("红烧肉"), QStringLiteral("份"), QStringLiteral("1234.5"), QStringLiteral("1234.5"), 2, 1,
             QStringLiteral("少辣")),
        Dish(QStringLiteral("青菜"), QStringLiteral("盘"), QStringLiteral("0"), QStringLiteral("12"), 1, 0),
        Dish(QStringLiteral("鱼"), QStringLiteral("条"), QStringLiteral("58"), QStringLiteral("58"), 1, -1),
        Dish(QStringLiteral("米饭"), QStringLiteral("碗"), QStringLiteral("12.5"), QStringLiteral("12.5"), 2, 0),
        Dish(QStringLiteral("啤酒"), QStringLiteral("瓶"), QStringLiteral("8"), QStringLiteral("10"), 3, 0),
    };
}

// ReceiptLines gives each line as "spacing|text"; this makes count empty feed lines at the given
// spacing, as found at the end of each receipt.
QStringList Blank(int spacing, int count) {
    return QStringList(count, QString::number(spacing) + QLatin1Char('|'));
}

} // namespace

// In the expected 56 mm lines a cancelled dish keeps only its name line, a price of 0 shows 【赠送】,
// and a price below cost shows 【优惠】. The quantity column is six wide while price and amount are
// eight wide, so 1,234.50 fills its column and runs straight into 2,469.00.
TEST_F(PrintJobTest, Bill56) {
    TPrintBase job;
    FillBill(job);
    UseNetworkPrinter(job, Paper56, QStringLiteral("56MM"));
    ASSERT_TRUE(job.PrintBillText());

    const auto printed = NextJob(Paper56);
    ASSERT_TRUE(printed.found) << printer->output().toStdString();
    const QStringList expected =
        QStringList{
            "50|[x=5 w2h2 B r0]青禾小馆",
            "35|[x=50 w2h2 B r2]台号：A01",
            "35|",
            "35|[x=0 w1h1 B r2]单号：B001      点菜：王五",
            "35|[x=0 w1h1 B r2]时间：2018-03-02 09:00:00",
            "25|[x=0 w1h1 r4]------------------------",
            "25|[x=0 w1h1 B r2]名称       数量  单价    金额",
            "25|[x=0 w1h1 r4]------------------------",
            "25|[x=0 w1h1 r2]红烧肉/份(少辣)",
            "25|[x=150 w1h1 r0]2     1,234.502,469.00",
            "25|",
            "25|[x=0 w1h1 r2]青菜/盘【赠送】【优惠】",
            "25|[x=150 w1h1 r0]1     0.00    0.00    ",
            "25|",
            "25|[x=0 w1h1 r2]鱼/条【取消】",
            "25|[x=0 w1h1 r2]米饭/碗",
            "25|[x=150 w1h1 r0]2     12.50   25.00   ",
            "25|",
            "25|[x=0 w1h1 r2]啤酒/瓶【优惠】",
            "25|[x=150 w1h1 r0]3     8.00    24.00   ",
            "25|",
            "25|[x=0 w1h1 r4]------------------------",
            "25|[x=0 w1h1 B r2]合计：             ￥2518.00",
            "25|",
            "25|[x=0 w1h1 r0]南宁市民族大道1号",
            "25|[x=0 w1h1 r0]电话：0771-5551234  0771-5554321",
            "25|",
            "25|[x=0 w1h1 r0]----------- 欢迎光临 ----------",
        } +
        Blank(25, 8);
    EXPECT_EQ(ReceiptLines(printed.job), expected);
    EXPECT_EQ(printed.job.cuts, 1);
    // The one cut comes after the last line, including the eight blank feeds.
    EXPECT_EQ(printed.job.cutAfterLines, QList<int>{int(expected.size())});
    EXPECT_EQ(printed.job.motionX, 180);
    EXPECT_TRUE(printed.job.initialized && printed.job.chineseMode && printed.job.unknown.isEmpty());
    // A print that succeeds shows no prompt.
    EXPECT_TRUE(prompts->calls().isEmpty());
}

TEST_F(PrintJobTest, Bill80WithNegativePaid) {
    TPrintBase job;
    FillBill(job);
    job.Bill().Paid = *TCurrency::Parse("-5");
    UseNetworkPrinter(job, Paper80, QStringLiteral("80MM"));
    ASSERT_TRUE(job.PrintBillText());

    const auto printed = NextJob(Paper80);
    ASSERT_TRUE(printed.found) << printer->output().toStdString();
    // Compared with 56 mm, the 80 mm layout prints names in bold and gives a cancelled dish its
    // figures with an amount of 0.00. It also prints the negative amount received as 收款：-5.00 in
    // double height and adds 地址 and 打印 lines to the footer at spacing 45.
    const QStringList expected =
        QStringList{
            "20|[x=192 w2h2 B r0]青禾小馆",
            "20|",
            "35|[x=192 w2h2 B r2]台号：A01",
            "35|",
            "35|[x=0 w1h1 B r2]单号：B001      点菜：王五",
            "35|[x=0 w1h1 B r2]时间：2018-03-02 09:00:00",
            "25|[x=0 w1h1 r4]------------------------------------",
            "25|[x=0 w1h1 B r2]名称              数量     单价    金额  ",
            "25|[x=0 w1h1 r4]------------------------------------",
            "25|[x=0 w1h1 B r2]红烧肉/份(少辣)/份",
            "25|[x=295 w1h1 r0]2      1,234.502,469.00",
            "25|",
            "25|[x=0 w1h1 B r2]青菜/盘【赠送】【优惠】",
            "25|[x=295 w1h1 r0]1      0.00    0.00    ",
            "25|",
            "25|[x=0 w1h1 B r2]鱼/条【取消】",
            "25|[x=295 w1h1 r0]1      58.00   0.00    ",
            "25|",
            "25|[x=0 w1h1 B r2]米饭/碗",
            "25|[x=295 w1h1 r0]2      12.50   25.00   ",
            "25|",
            "25|[x=0 w1h1 B r2]啤酒/瓶【优惠】",
            "25|[x=295 w1h1 r0]3      8.00    24.00   ",
            "25|",
            "25|[x=0 w1h1 r4]------------------------------------",
            "25|[x=0 w1h1 B r2]合计：                         ￥2518.00",
            "25|",
            "25|[x=0 w1h2 B r5]收款：-5.00",
            "25|",
            "45|[x=0 w1h1 r2]地址：南宁市民族大道1号",
            "45|[x=0 w1h1 r2]电话：0771-5551234  0771-5554321",
            "45|[x=0 w1h1 r2]打印：2018-03-02 09:05:03",
            "45|[x=0 w1h1 r2]---------------- 欢迎光临 ---------------",
        } +
        Blank(45, 4);
    EXPECT_EQ(ReceiptLines(printed.job), expected);
    EXPECT_EQ(printed.job.cutAfterLines, QList<int>{int(expected.size())});
}

// The title with the bill kind, and no line for an amount received of zero.
TEST_F(PrintJobTest, Bill80WithBillTypeAndZeroPaid) {
    TPrintBase job;
    FillBill(job);
    // Keeps only the fourth dish, rice; Amount stays 2518 from FillBill, yet the total printed is
    // 2 × 12.50 = ￥25.00.
    job.Datase() = job.Datase().mid(3, 1);
    job.Bill().BillType = QStringLiteral("堂食");
    UseNetworkPrinter(job, Paper80, QStringLiteral("80MM"));
    ASSERT_TRUE(job.PrintBillText());

    const QStringList lines = ReceiptLines(NextJob(Paper80).job);
    ASSERT_GE(lines.size(), 17);
    // The bill kind is appended to the title as 【堂食】, and the title's x falls from 192 to 96.
    EXPECT_EQ(lines.first(), "20|[x=96 w2h2 B r0]青禾小馆【堂食】");
    // Entries 13 to 17 are total, blank, address, phone and print time, with no 收款 line between
    // them when Paid is left at zero.
    EXPECT_EQ(lines.mid(13, 5), QStringList({"25|[x=0 w1h1 B r2]合计：                         ￥25.00", "25|",
                                             "45|[x=0 w1h1 r2]地址：南宁市民族大道1号",
                                             "45|[x=0 w1h1 r2]电话：0771-5551234  0771-5554321",
                                             "45|[x=0 w1h1 r2]打印：2018-03-02 09:05:03"}));
}

// A dish taken at the till in a local mode carries its unit in its name and has none of its own: no "/" is left
// dangling after the name, on either paper width.
TEST_F(PrintJobTest, ALineWithoutAUnit) {
    // Runs once for each paper width, each with its own listener and page name.
    for (const auto &[listener, page] : {std::pair{Paper56, QStringLiteral("56MM")}, {Paper80, QStringLiteral("80MM")}}) {
        SCOPED_TRACE(page.toStdString());
        TPrintBase job;
        FillBill(job);
        // The name already holds its unit and the unit field is empty, so the checks below look
        // for a stray "/" after the hobby or after the unit.
        job.Datase() = {Dish(QStringLiteral("宫保鸡丁/份"), QString(), QStringLiteral("32"), QStringLiteral("32"), 1, 0,
                             QStringLiteral("微辣"))};
        UseNetworkPrinter(job, listener, page);
        ASSERT_TRUE(job.PrintBillText());
        const QString text = ReceiptLines(NextJob(listener).job).join('\n');
        EXPECT_TRUE(text.contains(QStringLiteral("宫保鸡丁/份(微辣)"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("(微辣)/"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("份/"))) << text.toStdString();
    }
}

TEST_F(PrintJobTest, TestPages) {
    struct Case {
        int listener;
        bool wide;
        QStringList expected;
    };
    const QList<Case> cases{
        {Paper56, false,
         QStringList{
             "50|[x=5 w2h2 B r0]打印机测试-56MM",
             "25|[x=80 w2h2 B r2]台号：001",
             "25|",
             "25|[x=0 w1h1 B r2]单号：2016012232323",
             "25|[x=0 w1h1 B r2]时间：15：30",
             "25|[x=0 w1h1 r4]------------------------",
             "25|[x=0 w1h1 B r2]名称       数量  单价  金额",
             "25|[x=0 w1h1 r4]------------------------",
             "25|[x=0 w1h1 r2]测试菜名1     2  300  600.00",
             "25|[x=0 w1h1 r2]测试菜名2     1  200  400.00",
             "25|[x=0 w1h1 B r4]------------------------",
             "25|[x=0 w1h1 B r2]合计：             ￥1000.00",
             "25|",
             "25|[x=0 w1h1 r0]南宁市民族大道1号",
             "25|[x=0 w1h1 r0]电话：0771-5551234  0771-5554321",
         } + Blank(25, 5)},
        {Paper80, true,
         QStringList{
             "20|[x=10 w2h2 B r0]打印机测试-80MM",
             "20|",
             "25|[x=150 w2h2 B r2]台号：001",
             "25|",
             "25|[x=0 w1h1 B r2]单号：2016012232323",
             "25|[x=0 w1h1 B r2]时间：2016-04-22 15：30",
             "25|[x=0 w1h1 r4]------------------------------------",
             "25|[x=0 w1h1 B r2]名称                   数量  单价  金额",
             "25|[x=0 w1h1 r4]------------------------------------",
             "25|[x=0 w1h1 r2]测试菜名1                 2  300  600.00",
             "25|",
             "25|[x=0 w1h1 r2]测试菜名2                 1  200  400.00",
             "25|[x=0 w1h1 B r4]------------------------------------",
             "25|[x=0 w1h1 B r2]合计：                         ￥1000.00",
             "25|",
             "25|[x=0 w1h1 r0]南宁市民族大道1号",
             "25|[x=0 w1h1 r0]电话：0771-5551234  0771-5554321",
         } + Blank(25, 5)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.wide ? "80 mm" : "56 mm");
        TPrintBase job;
        // No page name is given; each width's test page comes from its own method, and both are
        // expected to return 1.
        UseNetworkPrinter(job, c.listener, {});
        EXPECT_EQ(c.wide ? job.NetPrintTest80() : job.NetPrintTest56(), 1);
        const auto printed = NextJob(c.listener);
        EXPECT_EQ(ReceiptLines(printed.job), c.expected);
        // motionX is 180 for the 56 mm page and 150 for the 80 mm page; the 80 mm page also adds a
        // blank after the title and one between the two test dishes.
        EXPECT_EQ(printed.job.motionX, c.wide ? 150 : 180);
        EXPECT_EQ(printed.job.cuts, 1);
    }
}

// Control bytes inside texts from the database never reach the printer; the yen sign goes out full width.
TEST_F(PrintJobTest, TextsCannotCarryPrinterCommands) {
    TPrintBase job;
    FillBill(job);
    // The name mixes control bytes with printable characters; the expected line keeps only the
    // printable ones, giving 鸡VB汤p.
    job.Datase() = {Dish(QStringLiteral("鸡\x1D\x56\x42\x00汤\x1B\x70\x00\x7F"), QStringLiteral("碗"),
                         QStringLiteral("10"), QStringLiteral("10"), 1, 0)};
    // U+00A5, the half-width yen sign, is expected back as the full-width ￥, and the control bytes
    // after A are dropped.
    job.Bill().TableNum = QStringLiteral("A\x10\x04\x01") + QChar(0x00A5);
    UseNetworkPrinter(job, Paper56, QStringLiteral("56MM"));
    ASSERT_TRUE(job.PrintBillText());

    const auto printed = NextJob(Paper56);
    EXPECT_EQ(printed.job.cuts, 1);
    // The status requests are compared as a whole list, so any extra request in the job fails the
    // test.
    EXPECT_TRUE(printed.job.statusRequests == QList<int>({1, 4})) << printed.summary.toStdString();
    const QStringList lines = ReceiptLines(printed.job);
    EXPECT_TRUE(lines.contains("35|[x=50 w2h2 B r2]台号：A￥"));
    EXPECT_TRUE(lines.contains("25|[x=0 w1h1 r2]鸡VB汤p/碗"));
}
