// The five report statements over the fixture station: today's live tables, a history range with its edges, the
// same bills before and after the move to history, and the history indexes that the statements use.
#include "ReportFixture.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace {

// Rows as "value|value|...", in statement field order, sorted (grouped rows come in no promised order).
QStringList Texts(const TReportRows &rows) {
    QStringList texts;
    for (const QVariantList &row : rows.rows) {
        QStringList cells;
        for (const QVariant &value : row)
            cells << value.toString();
        texts << cells.join(QLatin1Char('|'));
    }
    texts.sort();
    return texts;
}

struct TQueryCase {
    TReportKind kind;
    bool history;
    QStringList fields;
    QStringList rows;
};

const QList<TQueryCase> &Cases() {
    static const QStringList orderFields = {"billno", "billdate", "tablenum", "qty",
                                            "amount", "paid",     "username", "remark"};
    static const QStringList dishFields = {"foodname", "price", "totalqty", "amount"};
    static const QStringList waiterFields = {"username", "totalqty", "total"};
    static const QStringList dayFields = {"bd", "totalqty", "sAmount"};
    static const QStringList payFields = {"billno", "userno", "bd",    "paytype",
                                          "payway", "payval", "appid", "resultcode"};
    static const QList<TQueryCase> cases = {
        // April from the 1st 00:00:00 up to and with the 30th 23:59:59; 31 March and 1 May stay out.
        {TReportKind::Orders,
         true,
         orderFields,
         {"B1|2016-04-01 00:00:00|A01|3|100|100|张三|靠窗", "B2|2016-04-15 12:30:00|A02|2|50.5|50.5|李四|",
          "B3|2016-04-30 23:59:59|包厢1|1|1200|1000|张三|"}},
        // One dish at two prices gives two rows; the cancelled 可乐 counts nowhere.
        {TReportKind::Dishes, true, dishFields, {"米饭|2|2|4", "鱼香肉丝|26|1|26", "鱼香肉丝|28|3|84"}},
        // The bills' own quantities and amounts per waiter.
        {TReportKind::Waiters, true, waiterFields, {"张三|4|1300", "李四|2|50.5"}},
        {TReportKind::Days, true, dayFields, {"2016-04-01|3|58", "2016-04-15|2|28", "2016-04-30|1|28"}},
        {TReportKind::Payments, true, payFields, {"B3|c01|2016-04-30|微信支付|1|1000||"}},
        // Today: from 00:00:00 to 23:59:59 of the clock's day; yesterday's bill not yet moved stays out.
        {TReportKind::Orders,
         false,
         orderFields,
         {"T1|2016-05-10 00:00:00|A05|2|40|0|王五|", "T2|2016-05-10 23:59:59|A06|1|16|16|张三|"}},
        {TReportKind::Dishes, false, dishFields, {"回锅肉|16|1|16", "酸辣汤|12|2|24"}},
        {TReportKind::Waiters, false, waiterFields, {"张三|1|16", "王五|2|40"}},
        {TReportKind::Days, false, dayFields, {"2016-05-10|3|40"}},
        {TReportKind::Payments, false, payFields, {"T2|c02|2016-05-10|支付宝|2|16||"}},
    };
    return cases;
}

} // namespace

TEST_F(ReportTest, EachReportTodayAndOverAprilHistory) {
    for (const TQueryCase &c : Cases()) {
        SCOPED_TRACE(
            QStringLiteral("report %1, %2").arg(int(c.kind)).arg(c.history ? "history" : "today").toStdString());
        const TReportRows rows = QueryReport(dm->connection(), c.kind, c.history ? April() : TodayRange());
        EXPECT_EQ(rows.fields, c.fields);
        EXPECT_EQ(Texts(rows), c.rows);
    }
}

// The day's bills give the same report before and after the move to the history tables.
TEST_F(ReportTest, TodayAndItsHistoryGiveTheSameRows) {
    dm->Exec(QStringLiteral("insert into t_saveHead(billno,billdate,tablenum,qty,amount,paid,username,remark,status) "
                            "select billno,billdate,tablenum,qty,amount,paid,username,remark,status from t_orderHead"));
    dm->Exec(QStringLiteral("insert into t_saveBody(billno,billdate,foodname,price,qty,status) "
                            "select billno,billdate,foodname,price,qty,status from t_orderBody"));
    const TReportRange day = TReportRange::History(Today().date(), Today().date());
    for (TReportKind kind :
         {TReportKind::Orders, TReportKind::Dishes, TReportKind::Waiters, TReportKind::Days, TReportKind::Payments}) {
        SCOPED_TRACE(int(kind));
        const TReportRows today = QueryReport(dm->connection(), kind, TodayRange());
        const TReportRows history = QueryReport(dm->connection(), kind, day);
        EXPECT_FALSE(today.rows.isEmpty());
        EXPECT_EQ(Texts(history), Texts(today));
    }
}

// Each history statement reads its range through an index of the schema, never the whole table.
TEST_F(ReportTest, HistoryStatementsUseTheDateIndexes) {
    const QList<std::pair<TReportKind, QString>> expected = {
        {TReportKind::Orders, "INDEX t_saveHead_billdate"},
        {TReportKind::Dishes, "COVERING INDEX t_saveBody_billdate"},
        {TReportKind::Waiters, "COVERING INDEX t_saveHead_billdate"},
        {TReportKind::Days, "COVERING INDEX t_saveBody_billdate"},
        {TReportKind::Payments, "INDEX t_PayLog_billdate"},
    };
    for (const auto &[kind, index] : expected) {
        QSqlQuery plan = dm->Exec(QStringLiteral("explain query plan ") + ReportStatement(kind, true),
                                  {{"from", "2016-04-01"}, {"until", "2016-05-01"}});
        QStringList steps;
        while (plan.next())
            steps << plan.value(3).toString();
        SCOPED_TRACE(steps.join(QStringLiteral("; ")).toStdString());
        EXPECT_TRUE(steps.join(QLatin1Char(';')).contains(QStringLiteral("USING ") + index));
        EXPECT_FALSE(steps.join(QLatin1Char(';')).contains(QRegularExpression(QStringLiteral("SCAN t_\\w+$"))));
    }
}
