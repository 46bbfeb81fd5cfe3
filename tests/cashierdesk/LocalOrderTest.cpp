/*
 * Checks how TfrmDlgOrder stores a basket for table A01: whether it starts a new "C" bill or adds
 * to the table's running bill, which head and body rows it writes, and that a failed write stores
 * nothing. AddHead seeds t_orderHead from a THeadRow, with the date counted back from Now().
 * SaveThroughDialog fills the basket with a beef line and a rice line and presses save. BillsOfA01
 * lists the table's bill numbers in insert order. Each table case clears both tables, seeds the
 * heads, saves, and compares the bill list before and after to tell a new bill from a joined one.
 */
#include "OrderingFixture.h"

#include "Clock.h"
#include "dmSqlFunctions.h"
#include "dmTillOrders.h"
#include "frm_DlgOrder.h"

#include <QRegularExpression>

namespace {

// One seeded head. daysAgo 0 means today. By the case names, status 0 or 1 is running, 2 is paid
// (released once isok is 1) and 3 is a booking.
struct THeadRow {
    QString billNo;
    QString table;
    int daysAgo;
    int status;
    int isok;
};

} // namespace

class LocalOrderTest : public OrderingTest {
protected:
    void AddHead(const THeadRow &row) {
        // Every seeded head has amount 50, qty 3 and discount 100. A joined bill therefore ends at
        // 50 + 78 + 2.5 = 130.5 and 3 + 2 = 5.
        dm->Exec(QStringLiteral("insert into t_orderHead (billno,tablenum,billdate,amount,qty,status,isok,discount) "
                                "values (:billno,:table,:billdate,50,3,:status,:isok,100)"),
                 {{QStringLiteral("billno"), row.billNo},
                  {QStringLiteral("table"), row.table},
                  {QStringLiteral("billdate"), DbDateText(Now().addDays(-row.daysAgo))},
                  {QStringLiteral("status"), row.status},
                  {QStringLiteral("isok"), row.isok}});
    }

    // Saves two lines for A01 through the dialog, as a waiter does.
    void SaveThroughDialog(const QString &handedBillNo) {
        // The third argument ends up in the new head's print column, which the new-bill check
        // expects to read 订单打印机.
        TfrmDlgOrder dialog(QStringLiteral("A01"), handedBillNo, QStringLiteral("订单打印机"));
        // Both question callbacks are scripted: the first always returns true, and the second
        // returns no value for any dish, so the save runs without waiting on a person.
        dialog.setQuestions({[](const QString &) { return true; }, [](const TDish &) { return std::nullopt; }});
        dialog.show();
        TBasketLine beef;
        beef.foodno = 1011;
        beef.foodname = QStringLiteral("水煮牛肉/大份");
        beef.price = *TCurrency::Parse(QStringLiteral("78"));
        beef.hobby = QStringLiteral("加辣");
        beef.cooker = QStringLiteral("王师傅");
        beef.print = QStringLiteral("厨房打印机01");
        // The discount is set before rice is copied from beef. Both body rows therefore expect
        // discount 90 and the same cooker and printer.
        beef.discount = 90;
        TBasketLine rice = beef;
        rice.foodno = 1027;
        rice.foodname = QStringLiteral("米饭/碗");
        rice.price = *TCurrency::Parse(QStringLiteral("2.5"));
        // With the hobby cleared, the rice row's expected text has an empty field between the user
        // name and the cooker.
        rice.hobby.clear();
        dialog.basket()->append(beef);
        dialog.basket()->append(rice);
        dialog.btnSaveClick();
        EXPECT_FALSE(dialog.isVisible()) << "保存退出 closes the dialog once the order is stored";
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }

    QStringList BillsOfA01() {
        QStringList bills;
        // Ordering by id makes last() the bill inserted most recently.
        QSqlQuery query = dm->Exec(QStringLiteral("select billno from t_orderHead where tablenum='A01' order by id"));
        while (query.next())
            bills << query.value(0).toString();
        return bills;
    }
};

TEST_F(LocalOrderTest, NewOrJoinedBillByTheTablesRunningOrder) {
    // A handed-over "0" or an empty number makes the dialog look for the table's running order.
    // The cases expect a join only with a status 0 or 1 head of today on A01. A paid, released,
    // booking, yesterday's or other table's head leads to a new bill. With two running heads, the
    // handed-over C1 is joined rather than C2.
    const struct {
        const char *name;
        QList<THeadRow> before;
        QString handed;
        QString joined; // empty: a new "C" bill
    } cases[] = {
        {"free table, 0 handed over", {}, QStringLiteral("0"), {}},
        {"free table, nothing handed over", {}, QString(), {}},
        {"running order today",
         {{QStringLiteral("20180302000001"), QStringLiteral("A01"), 0, 1, 0}},
         QStringLiteral("20180302000001"),
         QStringLiteral("20180302000001")},
        {"running order, 0 handed over",
         {{QStringLiteral("C1"), QStringLiteral("A01"), 0, 0, 0}},
         QStringLiteral("0"),
         QStringLiteral("C1")},
        {"handed-over one of two running orders",
         {{QStringLiteral("C1"), QStringLiteral("A01"), 0, 0, 0},
          {QStringLiteral("C2"), QStringLiteral("A01"), 0, 0, 0}},
         QStringLiteral("C1"),
         QStringLiteral("C1")},
        {"released order today", {{QStringLiteral("C1"), QStringLiteral("A01"), 0, 2, 1}}, QStringLiteral("0"), {}},
        {"paid order not yet released",
         {{QStringLiteral("C1"), QStringLiteral("A01"), 0, 2, 0}},
         QStringLiteral("C1"),
         {}},
        {"booking", {{QStringLiteral("C1"), QStringLiteral("A01"), 0, 3, 0}}, QStringLiteral("C1"), {}},
        {"running order of yesterday",
         {{QStringLiteral("C1"), QStringLiteral("A01"), 1, 0, 0}},
         QStringLiteral("C1"),
         {}},
        {"running order of another table",
         {{QStringLiteral("C1"), QStringLiteral("A02"), 0, 0, 0}},
         QStringLiteral("C1"),
         {}},
    };
    // Each case first empties both tables, so rows from an earlier case cannot be joined.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dm->Exec(QStringLiteral("delete from t_orderHead"));
        dm->Exec(QStringLiteral("delete from t_orderBody"));
        for (const THeadRow &row : c.before)
            AddHead(row);
        // This snapshot lets the case tell a new bill (one more number) from a joined one (the
        // same list).
        const QStringList billsBefore = BillsOfA01();

        SaveThroughDialog(c.handed);

        QString billNo;
        if (c.joined.isEmpty()) {
            const QStringList bills = BillsOfA01();
            // Exactly one head must be added. ASSERT ends the test here, so last() below cannot
            // read a stale bill.
            ASSERT_EQ(bills.size(), billsBefore.size() + 1);
            billNo = bills.last();
            // A new bill is "C" followed by 16 digits, 12 then 4.
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^C\\d{12}\\d{4}$")).match(billNo).hasMatch())
                << billNo.toStdString();
            // The new head holds only the basket: amount 78 + 2.5 = 80.5, qty 1 + 1 = 2.0,
            // discount 100, and the printer handed to the dialog. Status and printed start at 0.
            EXPECT_EQ(Scalar(QStringLiteral("select amount||'/'||qty||'/'||discount||'/'||print||'/'||userno||'/'||"
                                            "username||'/'||admin||'/'||status||'/'||printed from t_orderHead "
                                            "where billno=:b"),
                             {{QStringLiteral("b"), billNo}})
                          .toString(),
                      QStringLiteral("80.5/2.0/100/订单打印机/8001/店长/8001/0/0"));
        } else {
            // A joined bill keeps its number and adds the basket to the seeded head: 50 + 80.5 =
            // 130.5 and 3 + 2 = 5.0.
            billNo = c.joined;
            EXPECT_EQ(BillsOfA01(), billsBefore);
            EXPECT_EQ(Scalar(QStringLiteral("select amount||'/'||qty from t_orderHead where billno=:b"),
                             {{QStringLiteral("b"), billNo}})
                          .toString(),
                      QStringLiteral("130.5/5.0"));
        }
        QStringList lines;
        QSqlQuery query = dm->Exec(QStringLiteral("select billno,tablenum,foodno,foodname,admin,price,qty,discount,"
                                                  "userno,username,hobby,cooker,print,status,printed from t_orderBody "
                                                  "order by id"));
        while (query.next()) {
            QStringList values;
            // Reads all 15 selected columns as text and joins them with "|" for one comparison per
            // line.
            for (int i = 0; i < 15; ++i)
                values << query.value(i).toString();
            lines << values.join(QLatin1Char('|'));
        }
        // Each body row carries the resolved bill number, the table, the line's price, qty 1 and
        // status and printed 0. The rice row is a copy of beef except for its number, name, price
        // and empty hobby.
        EXPECT_EQ(lines,
                  QStringList({billNo + QStringLiteral("|A01|1011|水煮牛肉/大份|8001|78|1|90|8001|店长|加辣|王师傅|"
                                                       "厨房打印机01|0|0"),
                               billNo + QStringLiteral("|A01|1027|米饭/碗|8001|2.5|1|90|8001|店长||王师傅|"
                                                       "厨房打印机01|0|0")}));
    }
}

TEST_F(LocalOrderTest, AFailedWriteStoresNothingAndKeepsTheBasket) {
    // The trigger aborts only the rice line (1027). It is inserted after the beef line, so zero
    // rows in both tables shows the save is all or nothing.
    dm->Exec(QStringLiteral("create trigger refuse before insert on t_orderBody when new.foodno=1027 "
                            "begin select raise(abort, 'disk full'); end"));
    // No printer is handed over in this test.
    TfrmDlgOrder dialog(QStringLiteral("A01"), QStringLiteral("0"), QString());
    dialog.setQuestions({[](const QString &) { return true; }, [](const TDish &) { return std::nullopt; }});
    dialog.show();
    TBasketLine line;
    line.foodno = 1011;
    line.foodname = QStringLiteral("水煮牛肉/大份");
    dialog.basket()->append(line);
    line.foodno = 1027;
    dialog.basket()->append(line);
    dialog.btnSaveClick();
    // After the failure the dialog stays open with both lines still in the basket, so the waiter
    // can save again.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.basket()->lines().size(), 2);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from t_orderHead")).toInt(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from t_orderBody")).toInt(), 0);
    ASSERT_EQ(prompts->texts(QStringLiteral("warnMessage")).size(), 1);
    // Exactly one warning appears, made of the fixed prefix followed by the error text.
    EXPECT_TRUE(prompts->texts(QStringLiteral("warnMessage")).first().startsWith(QStringLiteral("保存点菜单出错：")));
}
