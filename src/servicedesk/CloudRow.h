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
class TCloudRow {
public:
    TCloudRow(const TRestJsonBean &bean, int row) : bean_(bean), row_(row) {}

    QString text(const QString &field) const;
    // The text, or the database null when it is empty.
    QVariant textOrNull(const QString &field) const;
    // Throws TConvertError when the text is no whole number.
    qint64 integer(const QString &field) const;
    // Throws TConvertError when the text is no number.
    double number(const QString &field) const;

private:
    const TRestJsonBean &bean_;
    int row_;
};
