#include "CloudRow.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
qint64 WholeNumber(QStringView value, QStringView field, qint64 lowest, qint64 highest) {
    bool ok = false;
    const qint64 result = value.toLongLong(&ok);
    if (!ok || result < lowest || result > highest)
        throw TConvertError(QStringLiteral("'%1' is not a valid integer value (%2)").arg(value, field));
    return result;
}
} // namespace

namespace {
// Two names that differ here are different names; only names that agree are compared in full.
quint64 NameKey(const TJsonSpan &name) {
    const QString decoded = name.escaped ? name.textForm() : QString();
    const QStringView content = name.escaped ? QStringView(decoded) : name.raw.mid(1, name.raw.size() - 2);
    if (content.isEmpty())
        return 0;
    return quint64(content.size()) << 32 | quint64(content.front().unicode()) << 16 | content.back().unicode();
}

bool SameName(const TJsonSpan &a, const TJsonSpan &b) {
    if (!a.escaped && !b.escaped)
        return a.raw == b.raw;
    return a.textForm() == b.textForm();
}
} // namespace

TCloudRow::TCloudRow(const TJsonSpan &row) {
    TJsonMembers members(row);
    TMember member;
    while (members.next(member.name, member.value)) {
        // Of two members with one name the first counts: the second is left out.
        member.key = NameKey(member.name);
        const bool repeated = std::any_of(members_.cbegin(), members_.cend(), [&member](const TMember &earlier) {
            return earlier.key == member.key && SameName(earlier.name, member.name);
        });
        if (!repeated)
            members_.append(member);
    }
}

const TCloudRow::TMember *TCloudRow::find(QStringView field) const {
    for (qsizetype i = 0; i < members_.size(); ++i) {
        const qsizetype at = (nextMember_ + i) % members_.size();
        if (members_[at].name.isText(field)) {
            nextMember_ = at + 1;
            return &members_[at];
        }
    }
    return nullptr;
}

QStringView TCloudRow::text(QStringView field) const {
    const TMember *member = find(field);
    // An empty text must not turn into the database null: "print <> '不打印'" is not true for null, and a head
    // looked up by a null bill number is never found.
    if (!member)
        return u"";
    QString scratch;
    const QStringView form = member->value.textForm(scratch);
    if (form.data() != scratch.constData())
        return form;
    decoded_.append(scratch);
    return decoded_.last();
}

qint64 TCloudRow::integer(QStringView field) const {
    return WholeNumber(text(field), field, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
}

qint64 TCloudRow::id(QStringView field) const {
    return WholeNumber(text(field), field, 0, qint64(1) << 53);
}

double TCloudRow::number(QStringView field) const {
    const QStringView value = text(field);
    bool ok = false;
    const double result = value.toDouble(&ok); // C locale: "." separates the decimals
    if (!ok || !std::isfinite(result) || std::fabs(result) > MaxNumber)
        throw TConvertError(QStringLiteral("'%1' is not a valid floating point value (%2)").arg(value, field));
    return result;
}
