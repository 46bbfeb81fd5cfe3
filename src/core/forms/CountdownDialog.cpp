/*
 * Builds a modal notice with an icon, a wrapping text line and a row of answer buttons that
 * subclasses add through addAnswerButton. ask resets the count and starts a one-second timer, then
 * runs the dialog. Each tick lowers the count and rewrites the caption, and at 0 the dialog ends
 * with the timeout answer. A button ends it with its own answer; ask stops the timer in both
 * cases.
 */
#include "CountdownDialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TCountdownDialog::TCountdownDialog(int seconds, int timeoutAnswer, QWidget *parent)
    : QDialog(parent), seconds_(seconds), timeoutAnswer_(timeoutAnswer) {
    setWindowTitle(QStringLiteral("提示"));
    setModal(true);
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    labNotice = new QLabel(this);
    labNotice->setObjectName(QStringLiteral("labNotice"));
    labNotice->setWordWrap(true);
    labNotice->setMinimumWidth(280);
    auto *top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(labNotice, 1);
    buttonRow = new QHBoxLayout;
    // The stretch is added first, so buttons added after it sit against the right edge.
    buttonRow->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttonRow);
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &TCountdownDialog::tick);
}

void TCountdownDialog::addAnswerButton(const QString &caption, int answer, bool isDefault) {
    auto *button = new QPushButton(caption, this);
    button->setMinimumSize(96, 40);
    button->setDefault(isDefault);
    connect(button, &QPushButton::clicked, this, [this, answer] { done(answer); });
    buttonRow->addWidget(button);
}

int TCountdownDialog::ask(const QString &text) {
    labNotice->setText(text);
    left_ = seconds_;
    // Clears a count left in the caption by an earlier question; the count reappears only at the
    // first tick, so with 10 seconds it first reads "提示 --9秒关闭".
    setWindowTitle(QStringLiteral("提示"));
    timer_.start();
    const int answer = exec();
    timer_.stop();
    // Closing with the window's close box counts as letting the countdown run out.
    return answer == QDialog::Rejected ? timeoutAnswer_ : answer;
}

void TCountdownDialog::tick() {
    --left_;
    setWindowTitle(QStringLiteral("提示 --") + QString::number(left_) + QStringLiteral("秒关闭"));
    if (left_ <= 0) {
        timer_.stop();
        done(timeoutAnswer_);
    }
}
