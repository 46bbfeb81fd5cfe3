/*
 * Edits the dishes on top of TMasterDataEditor, whose layout Layout supplies: the form's fields,
 * the grid's columns, the commands and the questions. The constructor adds a picture button beside
 * the form, gives new rows their defaults and hooks beforePost to fill the dish's category number
 * from its category name. FormShow refreshes the category and printer choices and then hands over
 * to the base. showRow shows the current dish's picture, and imgFoodClick replaces it while a dish
 * is being edited.
 */
#include "frm_DlgFoodSet.h"

#include "DishPicture.h"
#include "Prompts.h"
#include "dmPrinterSetup.h"
#include "dmSql.h"
#include "utFunctions.h"
#include "utSystemConst.h"

#include <QBoxLayout>

namespace {

const QString Caption = QStringLiteral("提示");

QStringList PrinterChoices() {
    // An empty first choice leaves a dish without a printer. arg pads with zeros to two places, so
    // i = 1 gives "厨务打印机01" and the list ends at "厨务打印机09".
    QStringList choices{QString(), QStringLiteral("订单打印机")};
    for (int i = 1; i <= 9; ++i)
        choices << QStringLiteral("厨务打印机%1").arg(i, 2, 10, QLatin1Char('0'));
    return choices;
}

TEditorLayout Layout() {
    using K = TFormField::TKind;
    TEditorLayout layout;
    layout.caption = QStringLiteral("菜品信息设置");
    layout.header = QStringLiteral("菜品信息设置");
    layout.table = TMasterTable::Dishes;
    // The "typename" choice starts empty and is filled by FormShow. "memo" appears only in the
    // grid and "sortno" only in the form.
    layout.form = {{QStringLiteral("foodname"), QStringLiteral("货品名称："), K::Line, {}, {}},
                   {QStringLiteral("price"), QStringLiteral("销售价格："), K::Number, {}, {}},
                   {QStringLiteral("retailprice"), QStringLiteral("原来价格："), K::Number, {}, {}},
                   {QStringLiteral("unit"),
                    QStringLiteral("单         位："),
                    K::OpenChoice,
                    {QStringLiteral("份"), QStringLiteral("只"), QStringLiteral("盒"), QStringLiteral("斤"),
                     QStringLiteral("瓶"), QStringLiteral("支")},
                    {}},
                   {QStringLiteral("print"), QStringLiteral("打印机："), K::Choice, PrinterChoices(), {}},
                   {QStringLiteral("cooker"), QStringLiteral("厨   师："), K::Line, {}, {}},
                   {QStringLiteral("typename"), QStringLiteral("分类名称："), K::Choice, {}, {}},
                   {QStringLiteral("onsale"), QStringLiteral("可售状态："), K::Check, {}, QStringLiteral("上架显示")},
                   {QStringLiteral("cookway"), QStringLiteral("菜式制作："), K::Check, {}, QStringLiteral("做法可选")},
                   {QStringLiteral("sortno"), QStringLiteral("顺序编号："), K::Number, {}, {}}};
    layout.grid = {{QStringLiteral("foodname"), QStringLiteral("菜品名称"), {}},
                   {QStringLiteral("typename"), QStringLiteral("分类名称"), {}},
                   {QStringLiteral("price"), QStringLiteral("销售单价"), {}},
                   {QStringLiteral("retailprice"), QStringLiteral("销售原价"), {}},
                   {QStringLiteral("unit"), QStringLiteral("单位"), {}},
                   {QStringLiteral("onsale"), QStringLiteral("在售状态"), {}},
                   {QStringLiteral("cookway"), QStringLiteral("做法可选"), {}},
                   {QStringLiteral("print"), QStringLiteral("打印机"), {}},
                   {QStringLiteral("cooker"), QStringLiteral("厨师"), {}},
                   {QStringLiteral("memo"), QStringLiteral("菜品描述"), {}}};
    layout.commands = RecordEditorCommands();
    layout.deleteQuestion = QStringLiteral("是否删除当前记录？");
    layout.cancelQuestion = QStringLiteral("是否确定取消当前操作？");
    return layout;
}

QString PicturesFolder() {
    // Path is joined with no separator added, so it must end with one.
    return SysInfo.Path.get() + QStringLiteral("images/");
}

} // namespace

TfrmDlgFoodSet::TfrmDlgFoodSet(QWidget *parent) : TMasterDataEditor(Layout(), parent) {
    imgFood = new TDishPictureButton(this);
    formSide()->addWidget(imgFood);
    formSide()->addStretch();
    connect(imgFood, &QPushButton::clicked, this, &TfrmDlgFoodSet::imgFoodClick);

    // A new dish is on sale and offers no preparations until told otherwise.
    dataSet()->newRow = [] { return QVariantMap{{QStringLiteral("onsale"), 1}, {QStringLiteral("cookway"), 0}}; };
    // The dish carries the number of its category: the cloud id, or the row number of a category made here.
    dataSet()->beforePost = [](QVariantMap &values) {
        try {
            const QVariant number = CategoryNumber(values.value(QStringLiteral("typename")).toString());
            // A null category number leaves typeno as it was.
            if (!number.isNull())
                values.insert(QStringLiteral("typeno"), number);
        } catch (const TDbError &error) {
            WriteLog(QStringLiteral("查找菜品分类出错：") + error.message(), true);
        }
        // Returning true lets the dish be saved even when the category lookup failed.
        return true;
    };
    resize(1200, 760);
}

void TfrmDlgFoodSet::FormShow() {
    QStringList categories;
    // On a database error the categories stay empty, and the printers keep the fixed list plus any
    // shop printers added before the error.
    QStringList printers = PrinterChoices();
    try {
        categories = CategoryNames();
        // The shop's own printers are offered too, so a dish can name the kitchen printer that was set up.
        for (const TPrinterSetting &printer : ShopPrinters(SysInfo.admin))
            if (!printers.contains(printer.printer.PrintName))
                printers << printer.printer.PrintName;
    } catch (const TDbError &error) {
        WriteLog(QStringLiteral("打开数据集出错：") + error.message(), true);
    }
    setChoices(QStringLiteral("typename"), categories);
    // Both choice lists are set before TMasterDataEditor::FormShow runs.
    setChoices(QStringLiteral("print"), printers);
    TMasterDataEditor::FormShow();
}

void TfrmDlgFoodSet::showRow() {
    TMasterDataEditor::showRow();
    // Until the constructor has made the button, showRow shows the base's fields only.
    if (!imgFood)
        return;
    const QString file = DishPictureFile(dataSet()->value(QStringLiteral("image")).toString());
    // A dish without a readable picture shows none (never the picture of the dish shown before).
    if (file.isEmpty() || !imgFood->showFile(PicturesFolder() + file))
        imgFood->showNothing();
}

void TfrmDlgFoodSet::imgFoodClick() {
    // Outside editing, no file dialog is offered.
    if (!dataSet()->editing()) {
        ShowMsgBox(QStringLiteral("对不起，在编辑状态才能选择图片！"), Caption, MsgBox::OK);
        return;
    }
    const QString chosen = ChoosePictureFile(this);
    // A file that cannot be shown leaves the earlier picture displayed, and that picture is saved
    // below.
    if (!chosen.isEmpty() && !imgFood->showFile(chosen))
        ShowMsgBox(QStringLiteral("所选文件不是可以显示的图片！"), Caption, MsgBox::OK);
    // Chosen or not, the picture shown is saved under a name of its own; with none shown there is nothing to save.
    if (imgFood->bytes().isEmpty())
        return;
    const QString name = SaveDishPicture(PicturesFolder(), imgFood->bytes());
    // An empty name means the save failed, and the dish's "image" value is left unchanged.
    if (name.isEmpty())
        ShowMsgBox(QStringLiteral("图片保存失败！"), Caption, MsgBox::OK);
    else
        dataSet()->setValue(QStringLiteral("image"), name);
}
