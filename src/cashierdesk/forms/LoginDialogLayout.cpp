/*
 * Builds the common frame of the password dialogs. BuildPasswordDialog lays out an empty form, the
 * on-screen keypad and a row holding OK and Cancel. AddPasswordField then adds masked fields to
 * that form in call order. Cancel is wired to reject here. OK is only made the default button, so
 * reacting to it is left to the caller.
 */
#include "LoginDialogLayout.h"

#include "OnScreenKeypad.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TPasswordDialogParts BuildPasswordDialog(QDialog *dialog, const QString &title) {
    dialog->setWindowTitle(title);
    dialog->setModal(true);
    QFont font = dialog->font();
    font.setPointSize(14);
    dialog->setFont(font);

    TPasswordDialogParts parts;
    parts.form = new QFormLayout;
    parts.form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    parts.keypad = new TOnScreenKeypad(dialog);
    parts.btnOK = new QPushButton(QStringLiteral("确定"), dialog);
    parts.btnCancel = new QPushButton(QStringLiteral("取消"), dialog);
    for (QPushButton *button : {parts.btnOK, parts.btnCancel}) {
        button->setMinimumSize(140, 56);
        // With autoDefault off, a button that gets focus does not become the default, so Enter
        // keeps going to OK.
        button->setAutoDefault(false);
    }
    parts.btnOK->setDefault(true);
    // Cancel is connected here; btnOK has no click handler until the caller connects one.
    QObject::connect(parts.btnCancel, &QPushButton::clicked, dialog, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(parts.btnOK);
    buttons->addSpacing(16);
    buttons->addWidget(parts.btnCancel);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    layout->addLayout(parts.form);
    layout->addWidget(parts.keypad);
    layout->addLayout(buttons);
    dialog->setMinimumWidth(760);
    return parts;
}

QLineEdit *AddPasswordField(const TPasswordDialogParts &parts, const QString &label, const QString &objectName) {
    // The keypad was created with the dialog as parent, so each field belongs to the dialog before
    // the form layout places it.
    auto *field = new QLineEdit(parts.keypad->parentWidget());
    field->setObjectName(objectName);
    field->setEchoMode(QLineEdit::Password);
    field->setMinimumHeight(48);
    // Fields appear in the form in the order this is called.
    parts.form->addRow(label, field);
    return field;
}
