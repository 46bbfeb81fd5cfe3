/*
 * Lays out six chooser buttons, three to a row. Each button stores its TChoice and closes the
 * dialog: "关闭" rejects it, and the others accept it for the caller to read choice().
 */
#include "frm_TableSelect.h"

#include "ChooserButtons.h"
#include "RoomTile.h"

#include <QGridLayout>

TfrmTableSelect::TfrmTableSelect(const QString &tableNum, const QString &billNo, int status, QWidget *parent)
    : QDialog(parent), FTableNum(tableNum), Fbillno(billNo), FStatus(status) {
    setWindowTitle(tableNum + QStringLiteral("--选择操作功能"));
    setModal(true);
    auto *grid = new QGridLayout(this);
    grid->setSpacing(14);
    grid->setContentsMargins(24, 24, 24, 24);
    btnPrint = addChoice(QStringLiteral("打印清单"), PrintBill);
    btnCasher = addChoice(QStringLiteral("收银"), Checkout);
    btnDetail = addChoice(QStringLiteral("查看明细"), ShowDetail);
    btnAdd = addChoice(QStringLiteral("加菜"), AddDishes);
    btnClear = addChoice(QStringLiteral("清台"), ClearTable);
    btnClose = addChoice(QStringLiteral("关闭"), None);
    const QList<QPushButton *> buttons = {btnPrint, btnCasher, btnDetail, btnAdd, btnClear, btnClose};
    for (int i = 0; i < buttons.size(); ++i)
        grid->addWidget(buttons[i], i / 3, i % 3);
    btnAdd->setEnabled(status != bsSettled);
    // Of these two, exactly one is on for any status: bsSettled enables only "清台", and every other
    // status enables only "加菜".
    btnClear->setEnabled(status == bsSettled);
}

QPushButton *TfrmTableSelect::addChoice(const QString &text, TChoice choice) {
    QPushButton *button = MakeChooserButton(text, this);
    connect(button, &QPushButton::clicked, this, [this, choice] {
        choice_ = choice;
        // exec() gives Rejected for "关闭" and Accepted for the five others, while choice_ already
        // holds the pressed one.
        choice == None ? reject() : accept();
    });
    return button;
}
