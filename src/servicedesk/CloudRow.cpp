#include "CloudRow.h"

#include "uRestJsonBean.h"

#include <cmath>
#include <limits>

namespace {
qint64 WholeNumber(const QString &value, const QString &field, qint64 lowest, qint64 highest) {
    bool ok = false;
    const qint64 result = value.toLongLong(&ok);
    if (!ok || result < lowest || result > highest)
        throw TConvertError(QStringLiteral("'%1' is not a valid integer value (%2)").arg(value, field));
    return result;
}
} // namespace

QString TCloudRow::text(const QString &field) const {
    try {
        const QString value = bean_.dataValue(row_, field);
        // An empty text must not turn into the database null: "print <> '不打印'" is not true for null, and a
        // head looked up by a null bill number is never found.
        return value.isNull() ? QStringLiteral("") : value;
    } catch (const EJsonError &) {
        return QStringLiteral("");
    }
}

QVariant TCloudRow::textOrNull(const QString &field) const {
    const QString value = text(field);
    return value.isEmpty() ? QVariant() : QVariant(value);
}

qint64 TCloudRow::integer(const QString &field) const {
    return WholeNumber(text(field), field, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
}

qint64 TCloudRow::id(const QString &field) const {
    return WholeNumber(text(field), field, 0, qint64(1) << 53);
}

double TCloudRow::number(const QString &field) const {
    const QString value = text(field);
    bool ok = false;
    const double result = value.toDouble(&ok); // C locale: "." separates the decimals
    if (!ok || !std::isfinite(result) || std::fabs(result) > MaxNumber)
        throw TConvertError(QStringLiteral("'%1' is not a valid floating point value (%2)").arg(value, field));
    return result;
}
