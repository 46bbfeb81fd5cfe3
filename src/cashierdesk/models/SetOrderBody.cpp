/*
 * Writes the setorder JSON by hand, so the member order stays fixed and every value is a quoted
 * string. JsonString escapes one value, and JsonObject joins name/value pairs in list order.
 * SetOrderBody builds one object per basket line while totalling quantity and amount, then builds
 * the head from those totals and wraps both in {"head":...,"body":[...]}.
 */
#include "SetOrderBody.h"

#include <QPair>

namespace {

using TMembers = QList<QPair<const char *, QString>>;

QString JsonString(const QString &text) {
    QString quoted = QStringLiteral("\"");
    for (QChar c : text) {
        switch (c.unicode()) {
        case '"':
            quoted += QLatin1String("\\\"");
            break;
        case '\\':
            quoted += QLatin1String("\\\\");
            break;
        case '\n':
            quoted += QLatin1String("\\n");
            break;
        case '\r':
            quoted += QLatin1String("\\r");
            break;
        case '\t':
            quoted += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                quoted += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                quoted += c;
        }
    }
    return quoted + QLatin1Char('"');
}

// Member names are Latin-1 literals. Members keep the order of the list, and duplicates are not
// merged.
QString JsonObject(const TMembers &members) {
    QStringList parts;
    for (const auto &[name, value] : members)
        parts.append(JsonString(QString::fromLatin1(name)) + QLatin1Char(':') + JsonString(value));
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace

QString SetOrderBody(const TSetOrderHead &head, const QList<TBasketLine> &lines) {
    // Quantities are summed as int, matching the integer line quantities written into each body
    // member.
    int qty = 0;
    TCurrency amount;
    QStringList body;
    for (const TBasketLine &line : lines) {
        qty += line.qty;
        amount += line.amount();
        // Every body object repeats the head's user code and shop under userno and admin.
        body.append(JsonObject({{"foodno", QString::number(line.foodno)},
                                {"foodname", line.foodname},
                                {"price", line.price.toShortest()},
                                {"qty", QString::number(line.qty)},
                                {"image", line.image},
                                {"discount", QStringLiteral("100")},
                                {"hobby", line.hobby},
                                {"userno", head.userCode},
                                {"admin", head.shop},
                                {"print", line.print},
                                {"cooker", line.cooker}}));
    }
    // The head is built after the loop because its qty and amount are the totals gathered there.
    const QString headJson = JsonObject({{"tablenum", head.tableNum},
                                         {"userno", head.userCode},
                                         {"username", head.userName},
                                         {"admin", head.shop},
                                         {"qty", QString::number(qty)},
                                         {"amount", amount.toShortest()},
                                         {"discount", QStringLiteral("100")},
                                         {"print", head.billPrinter}});
    // An empty basket gives an empty body array and a head with qty "0".
    return QStringLiteral("{\"head\":") + headJson + QStringLiteral(",\"body\":[") + body.join(QLatin1Char(',')) +
           QStringLiteral("]}");
}
