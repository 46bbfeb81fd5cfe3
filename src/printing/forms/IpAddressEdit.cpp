/*
 * Splits an IPv4 address over four small line edits that share one validator for 0..255, with this
 * widget filtering their keys. Typing stays in one box: partEdited hops forward after three
 * digits, and eventFilter handles "." and Backspace across boxes before the box sees them. text()
 * and setText() join and split the four boxes around dots, so the boxes hold all the state.
 */
#include "IpAddressEdit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {
constexpr int PartCount = 4;
constexpr int BoxWidth = 64;
constexpr int BoxHeight = 48;
} // namespace

TIpAddressEdit::TIpAddressEdit(QWidget *parent) : QWidget(parent) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // One validator, owned by this widget, serves all four boxes; the trailing ? makes an empty
    // box acceptable, while "256" is refused.
    const auto *number = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])?")), this);
    for (int i = 0; i < PartCount; ++i) {
        if (i > 0)
            layout->addWidget(new QLabel(QStringLiteral("."), this));
        auto *box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("ipPart%1").arg(i + 1));
        box->setValidator(number);
        box->setMaxLength(3);
        box->setAlignment(Qt::AlignCenter);
        box->setFixedSize(BoxWidth, BoxHeight);
        box->installEventFilter(this);
        // textEdited fires only on user typing, not on setText, so filling the field with setText
        // never moves focus.
        connect(box, &QLineEdit::textEdited, this, [this, i](const QString &text) { partEdited(i, text); });
        parts_.append(box);
        layout->addWidget(box);
    }
    layout->addStretch();
    setFocusProxy(parts_.first());
    setAccessibleName(QStringLiteral("IP地址"));
}

QString TIpAddressEdit::text() const {
    QStringList numbers;
    for (const QLineEdit *box : parts_)
        numbers << (box->text().isEmpty() ? QStringLiteral("0") : box->text());
    return numbers.join(QLatin1Char('.'));
}

void TIpAddressEdit::setText(const QString &address) {
    const QStringList numbers = address.trimmed().split(QLatin1Char('.'));
    for (int i = 0; i < PartCount; ++i) {
        QString number = i < numbers.size() ? numbers.at(i).trimmed() : QString();
        int pos = 0;
        // A part the validator does not fully accept, such as "300" or "a", leaves its box empty
        // rather than clamped; "10.1" leaves boxes 3 and 4 empty.
        if (parts_.at(i)->validator()->validate(number, pos) != QValidator::Acceptable)
            number.clear();
        parts_.at(i)->setText(number);
    }
}

bool TIpAddressEdit::isEmpty() const {
    return std::all_of(parts_.begin(), parts_.end(), [](const QLineEdit *box) { return box->text().isEmpty(); });
}

void TIpAddressEdit::setAccessibleName(const QString &name) {
    QWidget::setAccessibleName(name);
    for (int i = 0; i < PartCount; ++i)
        parts_.at(i)->setAccessibleName(QStringLiteral("%1 %2").arg(name).arg(i + 1));
}

void TIpAddressEdit::partEdited(int index, const QString &text) {
    if (text.size() == 3 && index + 1 < PartCount) {
        parts_.at(index + 1)->setFocus();
        parts_.at(index + 1)->selectAll();
    }
}

bool TIpAddressEdit::eventFilter(QObject *watched, QEvent *event) {
    const int index = parts_.indexOf(qobject_cast<QLineEdit *>(watched));
    if (index >= 0 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool dot = key->key() == Qt::Key_Period || key->text() == QStringLiteral(".");
        // A dot in an empty box or in the last box is not consumed and goes on to the box, whose
        // validator refuses it.
        if (dot && index + 1 < PartCount && !parts_.at(index)->text().isEmpty()) {
            parts_.at(index + 1)->setFocus();
            parts_.at(index + 1)->selectAll();
            return true;
        }
        // Consumed so that the Backspace does not also act in the previous box, whose text stays
        // as it was.
        if (key->key() == Qt::Key_Backspace && parts_.at(index)->text().isEmpty() && index > 0) {
            parts_.at(index - 1)->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
