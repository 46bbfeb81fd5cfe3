#pragma once

#include "JsonText.h"

#include <QList>
#include <QString>
#include <QVarLengthArray>

#include <stdexcept>

// A value of a cloud row that does not convert to the column's type.
class TConvertError : public std::runtime_error {
public:
    explicit TConvertError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// One row of a cloud answer, read field by field with the conversions of the local columns. The row's members are
// found once, in one walk over its text; a text is a view into the answer (or into the row, for one with escapes),
// valid while both live. A field the cloud left out reads as the empty text; numbers are read with "." as the
// decimal separator, whatever the locale. A number must be finite and within the range of its column, or the row is
// refused like one that is no number: a price of "inf" or 1e300 would print as a negative amount, and "NaN" as a
// free gift.
class TCloudRow {
public:
    explicit TCloudRow(const TJsonSpan &row);
    TCloudRow(const TCloudRow &) = delete;
    TCloudRow &operator=(const TCloudRow &) = delete;

    // The text as sent (a value that is no string in its text form); never null, so that an empty one is stored
    // as the empty text.
    QStringView text(QStringView field) const;
    // A whole number of an integer column (-2147483648..2147483647); throws TConvertError otherwise.
    qint64 integer(QStringView field) const;
    // The cloud id of a row: a whole number from 0 to 2^53; throws TConvertError otherwise.
    qint64 id(QStringView field) const;
    // An amount, price or quantity: finite, at most MaxNumber either way; throws TConvertError otherwise.
    double number(QStringView field) const;

    // Larger amounts are refused: the fixed-point money of the bills holds them with room to add them up.
    static constexpr double MaxNumber = 1e11;

private:
    struct TMember {
        TJsonSpan name;
        TJsonSpan value;
        quint64 key; // length and outer characters of the name as written
    };
    const TMember *find(QStringView field) const;

    QVarLengthArray<TMember, 32> members_;
    mutable qsizetype nextMember_ = 0; // fields are mostly read in the order sent: the search starts after the last
    mutable QList<QString> decoded_; // texts with escapes and values that are no strings, made when first read
};
