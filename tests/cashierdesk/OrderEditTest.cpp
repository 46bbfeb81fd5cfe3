/*
 * Drives the order view and order edit dialogs against one cloud order of two dishes, checking
 * what they show, what they refuse, and what each action leaves in the local rows and in the
 * cloud's copy. Each test starts from SetUp, which places the order in the simulated cloud, copies
 * it into the local database and keeps the two line SIDs. The dialogs read those local rows, and
 * the checks compare them through LocalLines and CloudDish. Prompts are scripted, so the tests
 * read back every message box and supply each answer.
 */
#include "OrderMaintenanceFixture.h"

#include "OnScreenKeypad.h"
#include "OrderSheet.h"
#include "frm_DlgEditOrder.h"
#include "frm_DlgShowOrder.h"
#include "uCloudActions.h"
#include "uHTTPS.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QtTest/QTest>

namespace {

// Display text of every column of one row, in column order, so a whole line can be compared at
// once or sliced with mid().
QStringList Row(const QAbstractItemModel &model, int row) {
    QStringList texts;
    for (int column = 0; column < model.columnCount(); ++column)
        texts << model.index(row, column).data().toString();
    return texts;
}

// Horizontal header texts, one per column, compared with the expected caption row.
QStringList Captions(const QAbstractItemModel &model) {
    QStringList texts;
    for (int column = 0; column < model.columnCount(); ++column)
        texts << model.headerData(column, Qt::Horizontal).toString();
    return texts;
}

} // namespace

class OrderEditTest : public OrderMaintenanceTest {
protected:
    void SetUp() override {
        OrderMaintenanceTest::SetUp();
        // Two lines: dish 1011 once with the preference 少辣, and dish 1001 twice; the view test
        // later reads their prices as 48 and 12.
        billNo = CloudOrder(QStringLiteral("A02"), {Dish(1011, 1, QStringLiteral("少辣")), Dish(1001, 2)});
        ASSERT_FALSE(billNo.isEmpty());
        // The stored order must have exactly two dish rows; sids.at(0) and sids.at(1) are the
        // first and second lines in SID order, the same order LocalLines reports.
        sids = LocalLines(billNo, QStringLiteral("SID")).split(QLatin1Char(','));
        ASSERT_EQ(sids.size(), 2);
    }

    // Selects the line and presses "删除项"; waits for the answer.
    void DeleteLine(TfrmDlgEditOrder &dialog, int row) {
        dialog.sheet()->grid()->selectRow(row);
        QTest::mouseClick(dialog.deleteButton(), Qt::LeftButton);
        // EXPECT rather than ASSERT: if the dialog is still busy after 30 seconds the test goes
        // on, and its later checks report what was left.
        EXPECT_TRUE(WaitUntil([&] { return !dialog.busy(); }, std::chrono::seconds(30)));
    }

    QString billNo;
    QStringList sids;
};

TEST_F(OrderEditTest, TheViewShowsTheOrderAndReadsItAgain) {
    TfrmDlgShowOrder dialog(billNo);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("订单显示"));
    TOrderSheet &sheet = *dialog.sheet();
    EXPECT_EQ(sheet.tableText(), QStringLiteral("A02"));
    EXPECT_EQ(sheet.billNoText(), billNo);
    EXPECT_EQ(sheet.amountText(), QStringLiteral("72.00")); // 48 + 2 x 12
    EXPECT_EQ(sheet.paidText(), QStringLiteral("0.00"));
    const QAbstractItemModel &lines = *sheet.grid()->model();
    EXPECT_EQ(Captions(lines), QStringList({"订单日期", "名称", "单价", "数量", "合计", "偏好", "点菜员", "备注"}));
    ASSERT_EQ(lines.rowCount(), 2);
    // Columns 2 to 5 of the second line: price 12.00, quantity 2, line total 24.00 and an empty
    // preference.
    EXPECT_EQ(Row(lines, 1).mid(2, 4), QStringList({"12.00", "2", "24.00", ""}));
    EXPECT_EQ(Row(lines, 0).at(5), QStringLiteral("少辣"));
    // Footer row: under 名称 the line count 2, under 单价 the mean price (48 + 12) / 2 = 30.00, under
    // 数量 the total quantity 1 + 2 = 3, under 合计 the bill amount.
    EXPECT_EQ(Row(*sheet.footerGrid()->model(), 0).mid(0, 5), QStringList({"合计：", "2", "30.00", "3", "72.00"}));

    // Changes only the local row behind the dialog, so the refresh must read it again; the second
    // line becomes 3 x 12 = 36.00.
    dm->Exec(QStringLiteral("update t_orderBody set qty=3 where SID=:s"), {{QStringLiteral("s"), sids.at(1)}});
    QTest::mouseClick(dialog.refreshButton(), Qt::LeftButton);
    EXPECT_EQ(Row(lines, 1).mid(3, 2), QStringList({"3", "36.00"}));
    KeepScreen(dialog, QStringLiteral("order_view"));
}

TEST_F(OrderEditTest, APaidOrderIsNeitherChangedNorDeletedFrom) {
    // Opened with 2 as its second argument, the dialog behaves as for a paid order and turns down
    // every change with a message.
    TfrmDlgEditOrder dialog(billNo, 2);
    dialog.show();
    dialog.sheet()->grid()->selectRow(0);
    const QList<QAction *> menu = dialog.contextMenu()->actions();
    ASSERT_EQ(menu.size(), 2);
    EXPECT_EQ(menu.at(0)->text(), QStringLiteral("修改项"));
    EXPECT_EQ(menu.at(1)->text(), QStringLiteral("删除项"));
    const struct {
        const char *name;
        std::function<void()> act;
        QString said;
    } cases[] = {
        {"修改项 button", [&] { QTest::mouseClick(dialog.editButton(), Qt::LeftButton); }, "收款的订单不能修改!"},
        {"修改项 menu", [&] { menu.at(0)->trigger(); }, "收款的订单不能修改!"},
        {"删除项 button", [&] { QTest::mouseClick(dialog.deleteButton(), Qt::LeftButton); }, "收款的订单不能删除!"},
        {"删除项 menu", [&] { menu.at(1)->trigger(); }, "收款的订单不能删除!"},
    };
    // Each route, button or context menu, for editing and for deleting, must give exactly one
    // message box captioned 提示 and must not leave the dialog busy; the prompt log is cleared first
    // so an earlier route's calls don't count.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        prompts->clear();
        c.act();
        const auto calls = prompts->calls();
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls.first().kind, QStringLiteral("messageBox"));
        EXPECT_EQ(calls.first().text, c.said);
        EXPECT_EQ(calls.first().caption, QStringLiteral("提示"));
        EXPECT_FALSE(dialog.busy());
    }
    // Beyond the messages, the quantity cell stays read-only and the cloud still has the first
    // line with status 0.
    const QModelIndex qty = dialog.sheet()->lines()->index(0, dialog.sheet()->lines()->column(TOrderLinesModel::Qty));
    EXPECT_FALSE(qty.flags() & Qt::ItemIsEditable);
    EXPECT_EQ(CloudDish(sids.at(0)).value(QStringLiteral("status")).toInt(), 0);
}

TEST_F(OrderEditTest, ADeletedLineIsMarkedAndStaysListed) {
    // Every question is answered Yes, so the deletion goes through.
    prompts->setDefaultAnswer(MsgBox::IdYes);
    TfrmDlgEditOrder dialog(billNo, 0);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("修改订单"));
    DeleteLine(dialog, 1);
    const auto question = prompts->calls().first();
    EXPECT_EQ(question.text, QStringLiteral("确定要删除点菜？"));
    EXPECT_EQ(question.caption, QGuiApplication::applicationDisplayName());
    // DefButton2 makes No the default, so pressing Enter alone would not delete.
    EXPECT_EQ(question.flags, MsgBox::YesNo | MsgBox::IconQuestion | MsgBox::DefButton2);
    EXPECT_TRUE(prompts->texts(QStringLiteral("showDoing")).size() == 1) << "the working window while it asks";
    EXPECT_EQ(prompts->texts(QStringLiteral("warning")), QStringList{QStringLiteral("成功删除！")});

    // A deleted line keeps its row with status -1, both locally and in the cloud, while the first
    // line keeps 0.
    EXPECT_EQ(LocalLines(billNo, QStringLiteral("status")), QStringLiteral("0,-1"));
    EXPECT_EQ(CloudDish(sids.at(1)).value(QStringLiteral("status")).toInt(), -1);
    const QAbstractItemModel &lines = *dialog.sheet()->grid()->model();
    // With a deletion present the grid gains a 删除 column before 备注, at index 7; only the deleted
    // line shows 是 there.
    EXPECT_EQ(Captions(lines),
              QStringList({"订单日期", "名称", "单价", "数量", "合计", "偏好", "点菜员", "删除", "备注"}));
    ASSERT_EQ(lines.rowCount(), 2) << "a deleted line stays listed";
    EXPECT_EQ(Row(lines, 0).at(7), QString());
    EXPECT_EQ(Row(lines, 1).at(7), QStringLiteral("是"));
    KeepScreen(dialog, QStringLiteral("order_edit"));
}

// The cases run in order on the same order and fixture, so each keeps what the earlier ones
// arranged: after the second the cloud holds the bill as paid, and the third points the station at
// a closed local port with a 2-second timeout.
TEST_F(OrderEditTest, ARefusedDeletionSaysSoAndAFailedOneSaysNothing) {
    const struct {
        const char *name;
        std::function<void()> arrange;
        int answer;
        QStringList said;
    } cases[] = {
        {"answered No", [] {}, MsgBox::IdNo, {}},
        {"the cloud took the payment meanwhile",
         [&] { ASSERT_TRUE(HttpGet(SetPaidRequest(CurrentLogin(), billNo, "72", "", "casher")).contains("success")); },
         MsgBox::IdYes,
         {QStringLiteral("删除错误！")}},
        {"the cloud is unreachable",
         [&] { UseCloud(QStringLiteral("http://127.0.0.1:%1/syn.php").arg(FreeTcpPort()), 2000); },
         MsgBox::IdYes,
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        prompts->clear();
        c.arrange();
        // Only the next question gets this answer; a fresh dialog per case reads the bill again.
        prompts->setNextAnswer(c.answer);
        TfrmDlgEditOrder dialog(billNo, 0);
        dialog.show();
        DeleteLine(dialog, 0);
        // Only the case refused by the cloud warns 删除错误！; answering No and an unreachable cloud
        // give no warning.
        EXPECT_EQ(prompts->texts(QStringLiteral("warning")), c.said);
        // Whatever the cause, nothing is marked locally, column 7 stays empty and the dialog is
        // enabled again.
        EXPECT_EQ(LocalLines(billNo, QStringLiteral("status")), QStringLiteral("0,0"));
        EXPECT_EQ(dialog.sheet()->grid()->model()->index(0, 7).data().toString(), QString());
        EXPECT_TRUE(dialog.isEnabled());
    }
    // After all three attempts the first line is still live in the cloud.
    EXPECT_EQ(CloudDish(sids.at(0)).value(QStringLiteral("status")).toInt(), 0);
}

TEST_F(OrderEditTest, AnEditedLineIsStoredWhenItIsLeft) {
    // Opened with 1: cells stay read-only and the keypad hidden until 修改项 is pressed.
    TfrmDlgEditOrder dialog(billNo, 1);
    dialog.show();
    // Activating the dialog lets focusWidget() report the editor that 修改项 opens.
    QApplication::setActiveWindow(&dialog);
    TOrderLinesModel &lines = *dialog.sheet()->lines();
    QTableView &grid = *dialog.sheet()->grid();
    EXPECT_FALSE(lines.index(0, lines.column(TOrderLinesModel::Qty)).flags() & Qt::ItemIsEditable) << "read-only";
    EXPECT_FALSE(dialog.keypad()->isVisible());

    grid.selectRow(0);
    QTest::mouseClick(dialog.editButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog.keypad()->isVisible());
    auto *editor = qobject_cast<QLineEdit *>(dialog.focusWidget());
    ASSERT_TRUE(editor) << "the selected line's quantity is open for typing";
    // 清空 empties the editor before the digit, so the text is exactly 3 rather than 3 added to the
    // old 1.
    for (const char *key : {"清空", "3"})
        dialog.keypad()->key(QString::fromUtf8(key))->click();
    EXPECT_EQ(editor->text(), QStringLiteral("3"));
    // The typed value stays in the editor until the current line changes.
    EXPECT_EQ(LocalLines(billNo, QStringLiteral("qty")), QStringLiteral("1.0,2.0")) << "not stored while on the line";

    // The second line's price, typed with the keypad; leaving the first line stores it.
    grid.setCurrentIndex(lines.index(1, lines.column(TOrderLinesModel::Price)));
    // Moving to another line commits the open quantity edit: the first line becomes 3 while the
    // second keeps 2.
    EXPECT_EQ(LocalLines(billNo, QStringLiteral("qty")), QStringLiteral("3.0,2.0"));
    editor = qobject_cast<QLineEdit *>(dialog.focusWidget());
    ASSERT_TRUE(editor);
    // Keys for which key() returns null are skipped by the if below, and the text must still read
    // 35.5.
    for (const char *key : {"清空", "3", "5", ".", "5", "x"})
        if (QPushButton *button = dialog.keypad()->key(QString::fromUtf8(key)))
            button->click();
    EXPECT_EQ(editor->text(), QStringLiteral("35.5"));
    KeepScreen(dialog, QStringLiteral("order_edit_typing"));
    // Closing leaves the line too.
    QPushButton *close = nullptr;
    // Picks the button by its caption; if several read 关闭, the last one found is used.
    for (QPushButton *button : dialog.findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("关闭"))
            close = button;
    ASSERT_TRUE(close);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    // Closing committed the price; only the second line changed, from 12 to 35.5.
    EXPECT_EQ(LocalLines(billNo, QStringLiteral("price")), QStringLiteral("48.0,35.5"));
    // Footer after both edits: mean price (48 + 35.5) / 2 = 41.75, quantity 3 + 2 = 5, amount 3 x
    // 48 + 2 x 35.5 = 144 + 71 = 215.00.
    EXPECT_EQ(Row(*dialog.sheet()->footerGrid()->model(), 0).mid(0, 5),
              QStringList({"合计：", "2", "41.75", "5", "215.00"}));

    // What a line cannot hold is not taken.
    const struct {
        TOrderLinesModel::TColumn column;
        const char *typed;
    } refused[] = {{TOrderLinesModel::Qty, "0"},
                   {TOrderLinesModel::Qty, "1.5"},
                   {TOrderLinesModel::Price, "-1"},
                   {TOrderLinesModel::Price, "1.234"},
                   {TOrderLinesModel::Price, ""}};
    // Each value goes straight to setData on the first line and must be rejected: quantity 0 or
    // 1.5, price -1, a price with three decimals, and an empty price.
    for (const auto &r : refused) {
        SCOPED_TRACE(r.typed);
        EXPECT_FALSE(lines.setData(lines.index(0, lines.column(r.column)), QString::fromUtf8(r.typed), Qt::EditRole));
    }
}
