// The report window offscreen: the range box and date fields, the query of the active tab, each tab's columns,
// cells and footer as a screen reader reads them, sorting by column title, the charts, and a failed query.
#include "ReportDialog.h"
#include "ReportCharts.h"

#include <QAccessible>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHorizontalBarSeries>
#include <QLabel>

namespace {

QAccessibleInterface *Accessible(QObject *object) {
    return QAccessible::queryAccessibleInterface(object);
}

// Every row of a grid as "cell|cell|...", read through its accessibility interface as a screen reader reads it.
QStringList Rows(QTableView *view) {
    // Reads cells through the view's accessibility table interface, so the texts are formatted as
    // a screen reader gets them, e.g. "1,200.00" with the thousands separator.
    QAccessibleTableInterface *table = Accessible(view)->tableInterface();
    QStringList rows;
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c)
            cells << table->cellAt(r, c)->text(QAccessible::Name);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Titles come from the model's horizontal header data.
QStringList Titles(QTableView *view) {
    QStringList titles;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        titles << view->model()->headerData(c, Qt::Horizontal).toString();
    return titles;
}

// Takes the list by value and sorts the copy, so comparisons do not depend on the order of the
// query's rows.
QStringList Sorted(QStringList rows) {
    rows.sort();
    return rows;
}

// A chart's bars as "label=value" (a bar without a label of its own: "=value").
QStringList Bars(QChart *chart) {
    QStringList bars;
    if (chart->series().isEmpty())
        return bars;
    // Only the first series and its first bar set are read; the cast treats the series as a bar
    // series.
    auto *series = static_cast<QAbstractBarSeries *>(chart->series().first());
    // The category axis lies across the bars: vertical for horizontal bars, horizontal otherwise.
    const Qt::Orientation across =
        series->type() == QAbstractSeries::SeriesTypeHorizontalBar ? Qt::Vertical : Qt::Horizontal;
    QAbstractAxis *axis = chart->axes(across).first();
    const QBarSet *set = series->barSets().first();
    // Starts with one empty label per bar. A QBarCategoryAxis labels every bar, while a
    // QCategoryAxis labels only some, each put at the index of its end value. Example: a label
    // ending at 3 fills labels[3], so bars 1 and 2 read "=value".
    QStringList labels(set->count());
    if (auto *all = qobject_cast<QBarCategoryAxis *>(axis))
        labels = all->categories();
    else if (auto *sparse = qobject_cast<QCategoryAxis *>(axis))
        for (const QString &label : sparse->categoriesLabels())
            labels[int(sparse->endValue(label))] = label;
    // labels.value(i) gives an empty string when the category list is shorter than the set.
    for (int i = 0; i < set->count(); ++i)
        bars << labels.value(i) + QLatin1Char('=') + QString::number(set->at(i));
    return bars;
}

// Expectations for one tab; rows are listed sorted and compared against the sorted grid.
struct TTabCase {
    TReportKind kind;
    QString caption;
    QStringList titles;
    QStringList rows; // sorted
    QString footer;
};

} // namespace

TEST_F(ReportDialogTest, OpensOnTodayWithTheDateFieldsOffUntilHistoryIsChosen) {
    EXPECT_EQ(dialog->windowTitle(), "业务统计与报表");
    EXPECT_EQ(tabs()->currentIndex(), 0);
    EXPECT_EQ(range()->currentText(), "当天数据");
    EXPECT_EQ(dateField(0)->date(), QDate(2016, 5, 1));
    EXPECT_EQ(dateField(1)->date(), QDate(2016, 5, 10));
    EXPECT_EQ(dateField(0)->displayFormat(), "yyyy-MM-dd");
    // Collects the enabled state of each label whose buddy is a date field, then of the two
    // fields; with one label per field that makes four values.
    const auto enabled = [&] {
        QList<bool> states;
        for (QLabel *label : dialog->findChildren<QLabel *>())
            if (label->buddy() == dateField(0) || label->buddy() == dateField(1))
                states << label->isEnabled();
        states << dateField(0)->isEnabled() << dateField(1)->isEnabled();
        return states;
    };
    EXPECT_EQ(enabled(), QList<bool>(4, false));
    // Index 1 is the history range: choosing it enables both labels and fields, and going back to
    // index 0 disables them again.
    range()->setCurrentIndex(1);
    EXPECT_EQ(range()->currentText(), "历史数据");
    EXPECT_EQ(enabled(), QList<bool>(4, true));
    range()->setCurrentIndex(0);
    EXPECT_EQ(enabled(), QList<bool>(4, false));

    // Fields named by their labels (a combo box is named by its choice and labelled by its label); tabs and
    // buttons by their text.
    const auto rangeLabels = Accessible(range())->relations(QAccessible::Label);
    // The combo box has exactly one label relation, and that label reads as its name.
    ASSERT_EQ(rangeLabels.size(), 1);
    EXPECT_EQ(rangeLabels.first().first->text(QAccessible::Name), "查询范围");
    EXPECT_EQ(Accessible(dateField(0))->text(QAccessible::Name), "查询时间从：");
    EXPECT_EQ(Accessible(dateField(1))->text(QAccessible::Name), "到：");
    for (const QString &text : {QStringLiteral("查询"), QStringLiteral("打印"), QStringLiteral("关闭")})
        EXPECT_EQ(Accessible(button(text))->text(QAccessible::Name), text);
    QStringList captions;
    for (int i = 0; i < tabs()->count(); ++i)
        captions << tabs()->tabText(i);
    EXPECT_EQ(captions, QStringList({"订单统计", "单品统计", "点菜统计", "营业统计", "收银记录"}));
    // The query button is at least 48 pixels tall.
    EXPECT_GE(button(QStringLiteral("查询"))->height(), 48);
}

TEST_F(ReportDialogTest, QueryFillsTheActiveTabOnly) {
    query(TReportKind::Orders);
    // Bills at 00:00:00 and at 23:59:59 both appear, so today's range includes both ends of the
    // day.
    EXPECT_EQ(Rows(dialog->grid(TReportKind::Orders)), QStringList({"T1|2016-05-10 00:00:00|A05|2|40.00|0.00|王五|",
                                                                    "T2|2016-05-10 23:59:59|A06|1|16.00|16.00|张三|"}));
    // Footer: bill count 2, quantity 2 + 1 = 3, amount 40.00 + 16.00 = 56.00, paid 0.00 + 16.00 =
    // 16.00.
    EXPECT_EQ(Rows(dialog->footer(TReportKind::Orders)), QStringList({"合计：|2||3|56.00|16.00||"}));
    // Tabs that were not queried keep closed, empty models.
    for (TReportKind other : {TReportKind::Dishes, TReportKind::Waiters, TReportKind::Days, TReportKind::Payments}) {
        EXPECT_FALSE(dialog->model(other)->isOpen());
        EXPECT_EQ(dialog->model(other)->rowCount(), 0);
    }
    // Querying a second tab fills it, and Payments stays closed.
    query(TReportKind::Days);
    EXPECT_EQ(Rows(dialog->grid(TReportKind::Days)), QStringList({"2016-05-10|3|40.00"}));
    EXPECT_FALSE(dialog->model(TReportKind::Payments)->isOpen());
    EXPECT_TRUE(prompts->texts(QStringLiteral("messageBox")).isEmpty());
}

TEST_F(ReportDialogTest, EachTabOverAprilWithItsColumnsAndFooter) {
    // Footers sum the rows. For example, orders 100.00 + 50.50 + 1,200.00 = 1,350.50, and dishes
    // quantity 2 + 1 + 3 = 6 and amount 4 + 26 + 84 = 114.00. B1 and B3 at the first and last
    // second of April show that both range ends are included.
    const QList<TTabCase> cases = {
        {TReportKind::Orders,
         "订单统计",
         {"单号", "订单日期", "台号", "数量", "金额", "实收", "点菜员", "备注"},
         {"B1|2016-04-01 00:00:00|A01|3|100.00|100.00|张三|靠窗", "B2|2016-04-15 12:30:00|A02|2|50.50|50.50|李四|",
          "B3|2016-04-30 23:59:59|包厢1|1|1,200.00|1,000.00|张三|"},
         "合计：|3||6|1,350.50|1,150.50||"},
        {TReportKind::Dishes,
         "单品统计",
         {"菜名", "单价", "数量", "合计"},
         {"米饭|2|2|4.00", "鱼香肉丝|26|1|26.00", "鱼香肉丝|28|3|84.00"},
         "合计：||6|114.00"},
        {TReportKind::Waiters,
         "点菜统计",
         {"点菜员", "数量", "合计"},
         {"张三|4|1,300.00", "李四|2|50.50"},
         "合计：|6|1,350.50"},
        {TReportKind::Days,
         "营业统计",
         {"日期", "销售数量", "销售合计"},
         {"2016-04-01|3|58.00", "2016-04-15|2|28.00", "2016-04-30|1|28.00"},
         "合计：|6|114.00"},
        {TReportKind::Payments,
         "收银记录",
         {"收银员", "收银时间", "收银金额", "收银方式", "客户支付方式"},
         {"c01|2016-04-30|1,000.00|微信支付|1"},
         "合计：||1,000.00||"},
    };
    // The history range is set once, and every tab's query uses it.
    chooseHistory(QDate(2016, 4, 1), QDate(2016, 4, 30));
    for (const TTabCase &c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        query(c.kind);
        EXPECT_EQ(tabs()->tabText(int(c.kind)), c.caption);
        EXPECT_EQ(Titles(dialog->grid(c.kind)), c.titles);
        EXPECT_EQ(Sorted(Rows(dialog->grid(c.kind))), c.rows);
        EXPECT_EQ(Rows(dialog->footer(c.kind)), QStringList{c.footer});
        // DUKAPO_KEEP_SCREENS=folder keeps a picture of each tab for a look.
        if (const QString keep = qEnvironmentVariable("DUKAPO_KEEP_SCREENS"); !keep.isEmpty()) {
            QTest::qWait(300); // the chart lays out its axes on its next paint
            dialog->grab().save(QStringLiteral("%1/report-%2.png").arg(keep).arg(int(c.kind)));
        }
    }
}

TEST_F(ReportDialogTest, TitleClicksSortAlternatelyButNotBeforeAQuery) {
    tabs()->setCurrentIndex(int(TReportKind::Dishes));
    // Before any query, a title click leaves the model closed and empty, with no sort indicator.
    clickTitle(TReportKind::Dishes, 2);
    EXPECT_FALSE(dialog->model(TReportKind::Dishes)->isOpen());
    EXPECT_EQ(dialog->model(TReportKind::Dishes)->rowCount(), 0);
    EXPECT_FALSE(dialog->grid(TReportKind::Dishes)->horizontalHeader()->isSortIndicatorShown());

    chooseHistory(QDate(2016, 4, 1), QDate(2016, 4, 30));
    query(TReportKind::Dishes);
    const auto column = [&](int c) {
        QStringList values;
        for (const QString &row : Rows(dialog->grid(TReportKind::Dishes)))
            values << row.section(QLatin1Char('|'), c, c);
        return values;
    };
    // Repeated clicks on the same title alternate between ascending and descending, starting with
    // ascending.
    clickTitle(TReportKind::Dishes, 2); // 数量
    EXPECT_EQ(column(2), QStringList({"1", "2", "3"}));
    clickTitle(TReportKind::Dishes, 2);
    EXPECT_EQ(column(2), QStringList({"3", "2", "1"}));
    clickTitle(TReportKind::Dishes, 2);
    EXPECT_EQ(column(2), QStringList({"1", "2", "3"}));
    clickTitle(TReportKind::Dishes, 3); // 合计, numbers by value, not by text
    EXPECT_EQ(column(3), QStringList({"4.00", "26.00", "84.00"}));
    clickTitle(TReportKind::Dishes, 3);
    EXPECT_EQ(column(3), QStringList({"84.00", "26.00", "4.00"}));
    // The sort indicator follows the last clicked title.
    EXPECT_EQ(dialog->grid(TReportKind::Dishes)->horizontalHeader()->sortIndicatorSection(), 3);
    // The footer does not move with the rows.
    EXPECT_EQ(Rows(dialog->footer(TReportKind::Dishes)), QStringList{"合计：||6|114.00"});
}

TEST_F(ReportDialogTest, ChartsFollowTheQueryAndItsRange) {
    // Orders and Payments have no chart; Days has one, with no bars before a query.
    EXPECT_EQ(dialog->chart(TReportKind::Orders), nullptr);
    EXPECT_EQ(dialog->chart(TReportKind::Payments), nullptr);
    EXPECT_TRUE(Bars(dialog->chart(TReportKind::Days)).isEmpty());

    query(TReportKind::Days);
    // Today's single day: label 05-10 and value 40.
    EXPECT_EQ(Bars(dialog->chart(TReportKind::Days)), QStringList{"05-10=40"});

    chooseHistory(QDate(2016, 4, 1), QDate(2016, 4, 30));
    query(TReportKind::Days);
    const QStringList days = Bars(dialog->chart(TReportKind::Days));
    ASSERT_EQ(days.size(), 30); // every day of the range, also those without sales
    // A month of narrow bars: every third one labelled.
    EXPECT_EQ(days.at(0), "04-01=58");
    EXPECT_EQ(days.at(1), "=0");
    EXPECT_EQ(days.at(3), "04-04=0");
    EXPECT_EQ(days.at(14), "=28");
    EXPECT_EQ(days.at(27), "04-28=0");
    EXPECT_EQ(days.at(29), "=28");
    // The chart's view gives its values to accessibility as "MM-dd amount" pairs.
    const QString spoken =
        Accessible(dialog->chart(TReportKind::Days)->scene()->views().first())->text(QAccessible::Description);
    EXPECT_TRUE(spoken.contains(QStringLiteral("04-15 28.00"))) << spoken.toStdString();
    EXPECT_EQ(dialog->chart(TReportKind::Days)->title(), "每日销售合计（元）");

    query(TReportKind::Dishes); // the two prices of one dish are one bar; the largest on top
    // The dish chart sums quantities per dish: 1 + 3 = 4 across its two prices.
    EXPECT_EQ(Bars(dialog->chart(TReportKind::Dishes)), QStringList({"米饭=2", "鱼香肉丝=4"}));
    query(TReportKind::Waiters);
    // Waiter bars hold amounts: 1,300.00 and 50.50 from the table above.
    EXPECT_EQ(Bars(dialog->chart(TReportKind::Waiters)), QStringList({"张三=1300", "李四=50.5"}));
    EXPECT_EQ(Accessible(dialog->chart(TReportKind::Waiters)->scene()->views().first())->text(QAccessible::Name),
              "点菜员合计（元）");
}

TEST(ReportChartData, TenBestSellingDishesAtMost) {
    TReportTableModel model(ReportTab(TReportKind::Dishes));
    // Column keys, then rows of name, price, quantity and amount; dish i sells quantity i.
    TReportRows rows{{"foodname", "price", "totalqty", "amount"}, {}};
    for (int i = 1; i <= 12; ++i)
        rows.rows << QVariantList{QStringLiteral("菜%1").arg(i), 10.0, double(i), 10.0 * i};
    model.setRows(rows);
    const TReportChartData data = ReportChartData(model, TReportRange::Today(QDate(2016, 5, 10)));
    // Of twelve dishes, the ten with the highest quantity are kept in descending order, so 菜1 and
    // 菜2 are dropped.
    EXPECT_EQ(data.categories, QStringList({"菜12", "菜11", "菜10", "菜9", "菜8", "菜7", "菜6", "菜5", "菜4", "菜3"}));
    EXPECT_EQ(data.values.first(), 12);
}

TEST_F(ReportDialogTest, FailedQueryShowsTheMessageAndLeavesTheGridEmpty) {
    // Dropping the history head table makes the Orders query over a history range fail.
    dm->Exec(QStringLiteral("drop table t_saveHead"));
    chooseHistory(QDate(2016, 4, 1), QDate(2016, 4, 30));
    query(TReportKind::Orders);
    const QStringList messages = prompts->texts(QStringLiteral("messageBox"));
    ASSERT_EQ(messages.size(), 1);
    // The message box carries the database's error text.
    EXPECT_TRUE(messages.first().contains(QStringLiteral("no such table"))) << messages.first().toStdString();
    EXPECT_EQ(dialog->model(TReportKind::Orders)->rowCount(), 0);
    EXPECT_FALSE(dialog->model(TReportKind::Orders)->isOpen());
    // After the failure, the query button is enabled again.
    EXPECT_TRUE(button(QStringLiteral("查询"))->isEnabled());
}
