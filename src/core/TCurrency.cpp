/*
 * Converts fixed-point currency values, counted at Scale units per whole, to and from text. Parse
 * reads at most four fractional digits, rounding on the fifth. The two-decimal forms round to
 * whole cents, half away from zero, and toShortest prints the exact value without trailing zeros.
 */
#include "TCurrency.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// Whole cents of a value, rounded half away from zero.
qint64 RoundedCents(qint64 units) {
    constexpr qint64 perCent = TCurrency::Scale / 100;
    // Half a cent is added to the magnitude before truncating and the sign is put back afterward,
    // so a value 2.5 cents below zero becomes -3 cents, not -2.
    const qint64 magnitude = (units < 0 ? -units : units) + perCent / 2;
    return (units < 0 ? -1 : 1) * (magnitude / perCent);
}

QString GroupThousands(const QString &digits) {
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit that starts a group of three counted from the right, so
        // "1234567" becomes "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += QLatin1Char(',');
        grouped += digits.at(i);
    }
    return grouped;
}

QString CentsText(qint64 cents, bool grouped) {
    const bool negative = cents < 0;
    const qint64 magnitude = negative ? -cents : cents;
    const QString whole = QString::number(magnitude / 100);
    return (negative ? QStringLiteral("-") : QString()) + (grouped ? GroupThousands(whole) : whole) + QLatin1Char('.') +
           QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

std::optional<TCurrency> TCurrency::Parse(const QString &text) {
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?\\s*$"));
    const auto match = number.match(text);
    // Text with no digits at all, such as "." or "-", is refused, while "5." and ".5" are
    // accepted.
    if (!match.hasMatch() || (match.captured(2).isEmpty() && match.captured(3).isEmpty()))
        return std::nullopt;
    const QString wholeDigits = match.captured(2);
    if (wholeDigits.size() > 14)
        return std::nullopt;
    QString fraction = match.captured(3);
    // Only the fifth fractional digit decides rounding. "1.23456" reads as whole 1 with fraction
    // digits 2345 plus one unit, and the sign is applied after that, so rounding goes away from
    // zero.
    const bool roundUp = fraction.size() > 4 && fraction.at(4) >= QLatin1Char('5');
    fraction = fraction.left(4).leftJustified(4, QLatin1Char('0'));
    qint64 units = wholeDigits.toLongLong() * Scale + fraction.toLongLong() + (roundUp ? 1 : 0);
    if (match.captured(1) == QLatin1String("-"))
        units = -units;
    return TCurrency(units);
}

TCurrency TCurrency::FromDouble(double value) {
    return TCurrency(qint64(std::llround(value * Scale)));
}

TCurrency TCurrency::roundedToCents() const {
    return TCurrency(RoundedCents(units_) * (Scale / 100));
}

QString TCurrency::toFixed2() const {
    return CentsText(RoundedCents(units_), false);
}

QString TCurrency::toGrouped2() const {
    return CentsText(RoundedCents(units_), true);
}

QString TCurrency::toShortest() const {
    const bool negative = units_ < 0;
    const qint64 magnitude = negative ? -units_ : units_;
    QString text = QString::number(magnitude / Scale);
    if (const qint64 fraction = magnitude % Scale) {
        // Padding to four digits keeps the leading zeros, so a fraction of 500 becomes "0500" and
        // then "05".
        QString digits = QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return negative ? QLatin1Char('-') + text : text;
}
