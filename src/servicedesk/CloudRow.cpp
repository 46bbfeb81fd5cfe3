#include "CloudRow.h"

#include "uRestJsonBean.h"

QString TCloudRow::text(const QString &field) const {
    try {
        return bean_.dataValue(row_, field);
    } catch (const EJsonError &) {
        return {};
    }
}

QVariant TCloudRow::textOrNull(const QString &field) const {
    const QString value = text(field);
    return value.isEmpty() ? QVariant() : QVariant(value);
}

qint64 TCloudRow::integer(const QString &field) const {
    const QString value = text(field);
    bool ok = false;
    const qint64 result = value.toLongLong(&ok);
    if (!ok)
        throw TConvertError(QStringLiteral("'%1' is not a valid integer value (%2)").arg(value, field));
    return result;
}

double TCloudRow::number(const QString &field) const {
    const QString value = text(field);
    bool ok = false;
    const double result = value.toDouble(&ok); // C locale: "." separates the decimals
    if (!ok)
        throw TConvertError(QStringLiteral("'%1' is not a valid floating point value (%2)").arg(value, field));
    return result;
}
