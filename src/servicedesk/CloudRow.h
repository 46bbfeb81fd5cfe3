#pragma once

#include <QString>
#include <QVariant>

#include <stdexcept>

class TRestJsonBean;

// A value of a cloud row that does not convert to the column's type.
class TConvertError : public std::runtime_error {
public:
    explicit TConvertError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// One row of a cloud answer, read field by field with the conversions of the local columns. A field the cloud
// left out reads as the empty text; numbers are read with "." as the decimal separator, whatever the locale.
// A number must be finite and within the range of its column, or the row is refused like one that is no number:
// a price of "inf" or 1e300 would print as a negative amount, and "NaN" as a free gift.
class TCloudRow {
public:
    TCloudRow(const TRestJsonBean &bean, int row) : bean_(bean), row_(row) {}

    // The text as sent; an empty one is stored as the empty text, never as the database null.
    QString text(const QString &field) const;
    // The text, or the database null when it is empty (the dates billdate and paydate).
    QVariant textOrNull(const QString &field) const;
    // A whole number of an integer column (-2147483648..2147483647); throws TConvertError otherwise.
    qint64 integer(const QString &field) const;
    // The cloud id of a row: a whole number from 0 to 2^53; throws TConvertError otherwise.
    qint64 id(const QString &field) const;
    // An amount, price or quantity: finite, at most MaxNumber either way; throws TConvertError otherwise.
    double number(const QString &field) const;

    // Larger amounts are refused: the fixed-point money of the bills holds them with room to add them up.
    static constexpr double MaxNumber = 1e11;

private:
    const TRestJsonBean &bean_;
    int row_;
};
