/*
 * Turns SQL rows into JSON answer rows and converts money between cents and yuan. SelectRows
 * builds the select list from the members in order, so column i of each row becomes member i,
 * converted as its kind says.
 */
#include "JsonRows.h"

#include <QSqlQuery>
#include <QStringList>

#include <cmath>

namespace {

QJsonValue MemberValue(const QVariant &value, TMemberKind kind) {
    switch (kind) {
    case TMemberKind::Text:
        return value.isNull() ? QString() : value.toString();
    case TMemberKind::Whole:
        return value.toLongLong();
    case TMemberKind::Money:
        return Yuan(value.toLongLong());
    case TMemberKind::Number:
        return value.toDouble();
    }
    return {};
}

} // namespace

// Placeholders inside member expressions come before those in rest, so values lists theirs first.
QJsonArray SelectRows(TCloudDb &db, std::span<const TMember> members, const QString &rest, const QVariantList &values) {
    QStringList expressions;
    for (const TMember &member : members)
        expressions << QString::fromLatin1(member.expression);
    QSqlQuery query =
        db.run(QStringLiteral("SELECT ") + expressions.join(QLatin1Char(',')) + QLatin1Char(' ') + rest, values);
    QJsonArray rows;
    while (query.next()) {
        QJsonObject row;
        for (int i = 0; i < int(members.size()); ++i)
            row.insert(QLatin1String(members[i].name), MemberValue(query.value(i), members[i].kind));
        rows.append(row);
    }
    return rows;
}

double Yuan(qint64 cents) {
    return double(cents) / 100.0;
}

bool ParseCents(const QString &text, qint64 &cents) {
    bool ok = false;
    const double yuan = text.trimmed().toDouble(&ok);
    // Text that is not a number, is infinite, or exceeds 1e12 yuan in size gives false and leaves
    // cents unchanged. Otherwise the value is rounded to the nearest cent: "12.5" gives 1250.
    if (!ok || !std::isfinite(yuan) || std::abs(yuan) > 1e12)
        return false;
    cents = std::llround(yuan * 100.0);
    return true;
}
