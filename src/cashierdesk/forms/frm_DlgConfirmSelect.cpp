/*
 * A modal question with "确定" and "取消". Ask builds the dialog on the stack, runs it and returns
 * true only when it was accepted through "确定".
 */
#include "frm_DlgConfirmSelect.h"

#include "TouchStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmDlgConfirmSelect::TfrmDlgConfirmSelect(const QString &question, QWidget *parent)
    : QDialog(parent), labText_(new QLabel(question, this)) {
    setWindowTitle(QStringLiteral("确定选择"));
    setFont(TouchFont(font()));
    labText_->setWordWrap(true);
    labText_->setMinimumWidth(420);
    auto *btnOk = TouchButton(QStringLiteral("确定"), this);
    auto *btnCancel = TouchButton(QStringLiteral("取消"), this);
    // As the default button, "确定" answers Enter.
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(labText_);
    layout->addSpacing(16);
    layout->addLayout(buttons);
}

bool TfrmDlgConfirmSelect::Ask(const QString &question, QWidget *parent) {
    TfrmDlgConfirmSelect dialog(question, parent);
    // Closing the window any other way also counts as not accepted, so it gives false.
    return dialog.exec() == QDialog::Accepted;
}
