/*
 * A spin box whose value changes only by stepping, paired with large "−" and "+" buttons in one
 * row. Both buttons and the box's own keys end in TStepSpinBox::stepBy. There an optional check
 * sees the amount of the step and may refuse it before QSpinBox applies it within the range.
 */
#include "TouchSpin.h"

#include "OnScreenKeypad.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

TStepSpinBox::TStepSpinBox(QWidget *parent) : QSpinBox(parent) {
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setAlignment(Qt::AlignCenter);
    // With read-only text nothing can be typed, so the value changes only by stepping or setValue.
    lineEdit()->setReadOnly(true);
}

void TStepSpinBox::stepBy(int steps) {
    // The check sees the signed amount; for example, two steps down with singleStep 5 ask about
    // -10. With no check set, every step is taken.
    if (check_ && !check_(steps * singleStep()))
        return;
    QSpinBox::stepBy(steps);
}

TTouchSpin::TTouchSpin(int minimum, int maximum, int initial, QWidget *parent)
    : QWidget(parent), box_(new TStepSpinBox(this)), down_(new QPushButton(QStringLiteral("−"), this)),
      up_(new QPushButton(QStringLiteral("+"), this)) {
    box_->setRange(minimum, maximum);
    box_->setValue(initial);
    box_->setFixedSize(72, TOnScreenKeypad::kKeySize);
    for (QPushButton *button : {down_, up_}) {
        button->setFixedSize(TOnScreenKeypad::kKeySize, TOnScreenKeypad::kKeySize);
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRepeat(true);
    }
    // Calling stepBy rather than setValue keeps the check in the path of every tap, repeats
    // included.
    connect(down_, &QPushButton::clicked, box_, [this] { box_->stepBy(-1); });
    connect(up_, &QPushButton::clicked, box_, [this] { box_->stepBy(1); });
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(down_);
    layout->addWidget(box_);
    layout->addWidget(up_);
    setFocusProxy(box_);
}

int TTouchSpin::value() const {
    return box_->value();
}

void TTouchSpin::setValue(int value) {
    box_->setValue(value);
}
