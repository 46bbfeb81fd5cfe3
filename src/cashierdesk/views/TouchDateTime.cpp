/*
 * A touch-friendly date-time field. A QDateTimeEdit sits in the top row, spanning the width of a
 * row of step keys below it, and each key moves the value by a fixed number of seconds. The
 * initial value and every key step go through setDateTime, which drops seconds and milliseconds so
 * the value stays on whole minutes. stepKey finds a key by its label.
 */
#include "TouchDateTime.h"

#include "OnScreenKeypad.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QPushButton>

#include <iterator>

namespace {

struct TStep {
    const char *text;
    qint64 seconds;
};

// Seconds per key: 86400 is one day, 3600 one hour and 300 five minutes; the sign sets the
// direction.
constexpr TStep kSteps[] = {{"-1天", -86400}, {"+1天", 86400}, {"-1时", -3600},
                            {"+1时", 3600},   {"-5分", -300},  {"+5分", 300}};

} // namespace

TTouchDateTime::TTouchDateTime(const QDateTime &initial, QWidget *parent)
    : QWidget(parent), edit_(new QDateTimeEdit(this)) {
    edit_->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    edit_->setCalendarPopup(true);
    edit_->setMinimumHeight(TOnScreenKeypad::kKeySize);
    setDateTime(initial);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // Row 0 spans all six columns, one for each step key in row 1.
    layout->addWidget(edit_, 0, 0, 1, int(std::size(kSteps)));
    int column = 0;
    for (const TStep &step : kSteps) {
        auto *key = new QPushButton(QString::fromUtf8(step.text), this);
        key->setMinimumSize(TOnScreenKeypad::kKeySize, TOnScreenKeypad::kKeySize);
        // A tap leaves keyboard focus in the edit, which setFocusProxy below also makes the
        // receiver of focus given to this widget.
        key->setFocusPolicy(Qt::NoFocus);
        key->setAutoDefault(false);
        // Holding a key down repeats its step.
        key->setAutoRepeat(true);
        const qint64 seconds = step.seconds;
        // The sum goes back through setDateTime, so it is cut to whole minutes. For example, 10:58
        // plus 300 seconds gives 11:03, crossing the hour and, near midnight, the date.
        connect(key, &QPushButton::clicked, this, [this, seconds] { setDateTime(dateTime().addSecs(seconds)); });
        layout->addWidget(key, 1, column++);
        steps_.append(key);
    }
    setFocusProxy(edit_);
}

QDateTime TTouchDateTime::dateTime() const {
    return edit_->dateTime();
}

void TTouchDateTime::setDateTime(const QDateTime &when) {
    // Whole minutes: the seconds are neither shown nor meant.
    edit_->setDateTime(QDateTime(when.date(), QTime(when.time().hour(), when.time().minute())));
}

// This is an exact text match, and the first key with that label wins.
QPushButton *TTouchDateTime::stepKey(const QString &text) const {
    for (QPushButton *key : steps_)
        if (key->text() == text)
            return key;
    return nullptr;
}
