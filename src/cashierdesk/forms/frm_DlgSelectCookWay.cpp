/*
 * Lets the waiter pick one portion of a dish and, where the dish allows it, one preparation or a
 * free text under "其它". Each portion becomes a radio button in a three-column grid. The seven
 * preparations sit in a four-column grid with the text field beside "其它", and typing in that field
 * selects "其它". choice() reads the checked buttons back into a TCookWayChoice, and Choose() runs
 * the dialog modally and returns that choice only for 确定.
 */
#include "frm_DlgSelectCookWay.h"

#include "OnScreenKeypad.h"
#include "TouchStyle.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const char *const kPreferences[] = {"一般制作", "加辣", "微辣", "酸辣", "加咸", "加甜", "其它"};
// Index of "其它" in kPreferences; at this index choice() takes the text field instead of the
// button's label.
constexpr int kOther = 6;

QRadioButton *TouchRadio(const QString &text, QWidget *parent) {
    auto *radio = new QRadioButton(text, parent);
    radio->setMinimumHeight(44);
    return radio;
}

} // namespace

TfrmDlgSelectCookWay::TfrmDlgSelectCookWay(const TDish &dish, QWidget *parent)
    : QDialog(parent), grpPortion_(new QGroupBox(QStringLiteral("份量选择"), this)),
      grpPreference_(new QGroupBox(QStringLiteral("偏好方法选择"), this)), edtOther_(new QLineEdit(this)) {
    setWindowTitle(QStringLiteral("选择份量与制作方法"));
    setFont(TouchFont(font()));

    auto *portions = new QGridLayout(grpPortion_);
    for (const TDishPortion &portion : dish.portions) {
        auto *radio = TouchRadio(portion.unit + QStringLiteral(" : ¥") + portion.price.toShortest(), grpPortion_);
        // Three per row: the fourth portion (index 3) lands in row 1, column 0.
        portions->addWidget(radio, int(portionButtons_.size()) / 3, int(portionButtons_.size()) % 3);
        portionButtons_.append(radio);
    }
    // Starts on the first portion; first() requires the dish to list at least one portion.
    portionButtons_.first()->setChecked(true);

    auto *preferences = new QGridLayout(grpPreference_);
    for (const char *text : kPreferences) {
        auto *radio = TouchRadio(QString::fromUtf8(text), grpPreference_);
        // A dish without preparations still gets the buttons, disabled, and its whole group is
        // hidden further down.
        radio->setEnabled(dish.cookway);
        const int at = int(preferenceButtons_.size());
        // Four per row puts 一般制作, 加辣, 微辣 and 酸辣 in row 0 and 加咸, 加甜 and 其它 in row 1, columns 0 to
        // 2.
        preferences->addWidget(radio, at / 4, at % 4);
        preferenceButtons_.append(radio);
    }
    // 一般制作 starts checked; choice() skips index 0, so this default yields an empty hobby.
    preferenceButtons_.first()->setChecked(true);
    edtOther_->setAccessibleName(QStringLiteral("其它"));
    edtOther_->setMaxLength(50);
    edtOther_->setMinimumHeight(44);
    edtOther_->setEnabled(dish.cookway);
    // The text field takes the free cell right after "其它", row 1, column 3.
    preferences->addWidget(edtOther_, 1, 3, 1, 1);
    preferences->addWidget(preferenceButtons_.at(kOther), 1, 2);
    // textEdited comes only from typing, not from setText, so only the waiter's own input switches
    // the choice to "其它".
    connect(edtOther_, &QLineEdit::textEdited, this, [this] { preferenceButtons_.at(kOther)->setChecked(true); });

    auto *btnOk = TouchButton(QStringLiteral("确定"), this);
    auto *btnCancel = TouchButton(QStringLiteral("取消"), this);
    btnOk->setDefault(true);
    btnOk->setFocus(); // the keypad opens only when the waiter touches "其它"
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto *keypad = new TOnScreenKeypad(this);
    keypad->hide();
    ShowKeypadOnFocus(edtOther_, keypad);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grpPortion_);
    layout->addWidget(grpPreference_);
    layout->addWidget(keypad);
    layout->addStretch();
    layout->addLayout(buttons);

    const bool withPortions = dish.volume() > 0;
    grpPortion_->setVisible(withPortions);
    grpPreference_->setVisible(dish.cookway);
    // Height 400 with both groups, 280 with portions only, 320 otherwise; sizeHint wins when it is
    // taller.
    const int height = withPortions && dish.cookway ? 400 : withPortions ? 280 : 320;
    resize(560, qMax(height, sizeHint().height()));
}

TCookWayChoice TfrmDlgSelectCookWay::choice() const {
    TCookWayChoice result;
    // Keeps the last checked index; radio buttons of one group are exclusive by default, so at
    // most one matches.
    for (int i = 0; i < portionButtons_.size(); ++i)
        if (portionButtons_.at(i)->isChecked())
            result.portion = i;
    // Starting at 1 leaves hobby empty for 一般制作; for "其它" the trimmed free text is taken, which
    // may itself be empty.
    for (int i = 1; i < preferenceButtons_.size(); ++i)
        if (preferenceButtons_.at(i)->isChecked())
            result.hobby = i == kOther ? edtOther_->text().trimmed() : preferenceButtons_.at(i)->text();
    return result;
}

std::optional<TCookWayChoice> TfrmDlgSelectCookWay::Choose(const TDish &dish, QWidget *parent) {
    TfrmDlgSelectCookWay dialog(dish, parent);
    // Anything but 确定, that is 取消 or closing the window, gives std::nullopt.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}
