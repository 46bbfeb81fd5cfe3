/*
 * Shows three large buttons in a row. 点菜 and 预约 record their choice and accept the dialog, while
 * 关闭 rejects it and leaves the choice at None, so a caller reads choice() after exec() to tell the
 * three apart.
 */
#include "frm_DlgSelectBook.h"

#include "ChooserButtons.h"

#include <QHBoxLayout>

TfrmDlgSelectBook::TfrmDlgSelectBook(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("选择操作功能"));
    setModal(true);
    auto *row = new QHBoxLayout(this);
    row->setSpacing(14);
    row->setContentsMargins(24, 24, 24, 24);
    btnOrder = MakeChooserButton(QStringLiteral("点菜"), this);
    btnBook = MakeChooserButton(QStringLiteral("预约"), this);
    btnClose = MakeChooserButton(QStringLiteral("关闭"), this);
    for (QPushButton *button : {btnOrder, btnBook, btnClose})
        row->addWidget(button);
    connect(btnOrder, &QPushButton::clicked, this, [this] {
        choice_ = Order;
        accept();
    });
    connect(btnBook, &QPushButton::clicked, this, [this] {
        choice_ = Book;
        accept();
    });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}
