// The printer picker: offered printers, notice, frame, and the choice it hands back.
#include "TestSupport.h"
#include "dmPub.h"
#include "frm_DlgSelectPrinter.h"
#include "utSystemConst.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Each test gets a started data module with shop1 as the current shop, whose t_Printer rows the
// picker offers.
class PrinterPickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(dm.Start(), TDmStartResult::Ready);
        SysInfo.admin = QStringLiteral("shop1");
    }

    // Every printer added is an 80 mm network printer of the same brand; only shop, name and
    // address vary.
    void AddPrinter(const QString &userno, const QString &name, const QString &printer) {
        dm.Exec(QStringLiteral("insert into t_Printer(userno, PrintName, Printer, Model, pageSize, brand) "
                               "values(:userno, :name, :printer, '网络模式', '80MM', '佳博')"),
                {{"userno", userno}, {"name", name}, {"printer", printer}});
    }

    static QStringList TileNames(const TfrmDlgSelectPrinter &dialog) {
        QStringList names;
        for (const TPrinterTile *tile : dialog.tiles())
            names << tile->text();
        return names;
    }

    TTempStation station;
    TScopedPrompts prompts;
    TDmConn dm;
};

} // namespace

TEST_F(PrinterPickerTest, OffersTheShopsPrintersWhoseNameHoldsTheType) {
    AddPrinter("shop1", "订单打印机", "192.168.1.20");
    AddPrinter("shop1", "厨房打印机01", "192.168.1.21");
    AddPrinter("shop1", "订单打印机02", "192.168.1.22");
    AddPrinter("shop2", "订单打印机03", "192.168.1.23");

    TfrmDlgSelectPrinter dialog;
    // A print type of 订单 keeps shop1's printers whose name holds it; shop2's printer and the
    // kitchen printer are left out.
    dialog.setPrintType("订单");
    dialog.show();
    EXPECT_EQ(TileNames(dialog), QStringList({"订单打印机", "订单打印机02"}));
    EXPECT_EQ(dialog.tiles().first()->size(), QSize(283, 45));

    dialog.hide();
    // An empty type offers every printer of the shop.
    dialog.setPrintType({});
    dialog.show();
    EXPECT_EQ(TileNames(dialog), QStringList({"订单打印机", "厨房打印机01", "订单打印机02"}));

    // Clicking the third tile accepts the dialog and fills the choice from that printer's row.
    dialog.tiles().at(2)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.Selected());
    EXPECT_EQ(dialog.PrintName(), "订单打印机02");
    EXPECT_EQ(dialog.PrinterName(), "192.168.1.22");
    EXPECT_EQ(dialog.Model(), "网络模式");
    EXPECT_EQ(dialog.Brand(), "佳博");
    EXPECT_EQ(dialog.PageSize(), "80MM");

    // initValues clears the choice, so a reused dialog starts with nothing selected.
    dialog.initValues();
    EXPECT_FALSE(dialog.Selected());
    EXPECT_TRUE(dialog.PrintName().isEmpty() && dialog.PrinterName().isEmpty() && dialog.PageSize().isEmpty());
}

TEST_F(PrinterPickerTest, NoticeAndFrameFollowTheBillType) {
    TfrmDlgSelectPrinter dialog;
    dialog.setBillType("厨房小票");
    dialog.setPrinterHint("厨房打印机05");
    dialog.show();
    EXPECT_TRUE(dialog.notice()->isVisible());
    // The notice joins the bill type and the printer hint.
    EXPECT_EQ(dialog.notice()->text(), "厨房小票 的打印机名称：厨房打印机05 系统没有设置有对应的打印机， "
                                       "请选择以下打印机进行打印！");
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(dialog.windowTitle(), "选择打印机");
    dialog.hide();

    // With no bill type the notice is hidden and the window loses its frame.
    dialog.setBillType({});
    dialog.show();
    EXPECT_FALSE(dialog.notice()->isVisible());
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
}

// With no printer set up only "取消打印" closes the picker, and nothing is chosen.
TEST_F(PrinterPickerTest, ModalPickerWithoutPrinters) {
    TQtPrinterPicker picker;
    bool wasShowing = false;
    // The zero-delay timer fires from within the modal loop that pick runs, so the dialog is the
    // active modal widget; a failed ASSERT here leaves only this lambda.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TfrmDlgSelectPrinter *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        wasShowing = picker.isShowing();
        EXPECT_TRUE(dialog->tiles().isEmpty());
        EXPECT_EQ(dialog->cancelButton()->text(), "取消打印");
        // Cancelling ends the modal loop, so pick returns.
        dialog->cancelButton()->click();
    });
    // The request carries a printer hint but no bill type.
    const TPrinterChoice choice = picker.pick({{}, "订单打印机", {}});
    EXPECT_TRUE(wasShowing);
    EXPECT_FALSE(picker.isShowing());
    EXPECT_FALSE(choice.Selected);
    EXPECT_TRUE(choice.PrintName.isEmpty());
}

TEST_F(PrinterPickerTest, ModalPickerHandsBackTheChosenPrinter) {
    AddPrinter("shop1", "订单打印机", "192.168.1.20");
    TQtPrinterPicker picker;
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<TfrmDlgSelectPrinter *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Clicking the only tile accepts the picker with that printer.
        dialog->tiles().value(0)->click();
    });
    const TPrinterChoice choice = picker.pick({"厨房小票", "厨房打印机01", {}});
    EXPECT_TRUE(choice.Selected);
    EXPECT_EQ(choice.PrintName, "订单打印机");
    EXPECT_EQ(choice.PrinterName, "192.168.1.20");
}

// The seam the print passes use: scripted answers, and one that chooses nothing until a screen is installed.
TEST(PrinterPickerSeam, ScriptedAnswers) {
    // Before any picker is installed, the default one chooses nothing.
    EXPECT_FALSE(PrinterPicker().pick({"厨房小票", "厨房打印机01", {}}).Selected);
    TScriptedPrinterPicker scripted;
    SetPrinterPicker(&scripted);
    TPrinterChoice choice;
    choice.Selected = true;
    choice.PrintName = "订单打印机";
    // The scripted choice answers only the next pick; the one after chooses nothing, and both
    // requests are kept.
    scripted.setNextChoice(choice);
    EXPECT_TRUE(PrinterPicker().pick({"厨房小票", "厨房打印机01", {}}).Selected);
    EXPECT_FALSE(PrinterPicker().pick({{}, "订单打印机", {}}).Selected);
    ASSERT_EQ(scripted.requests().size(), 2);
    EXPECT_EQ(scripted.requests().at(0).PrinterHint, "厨房打印机01");
    scripted.setShowing(true);
    EXPECT_TRUE(PrinterPicker().isShowing());
    // Removing the scripted picker brings back the default, which is not showing.
    SetPrinterPicker(nullptr);
    EXPECT_FALSE(PrinterPicker().isShowing());
}
