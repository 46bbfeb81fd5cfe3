/*
 * Parses a cloud answer once into an outline of its members and nested items. It then serves
 * success, msg and data as text, and the items of a data array as rows. The constructor parses and
 * calls preparedGetValue, which fixes the row list. The text getters look members up in the
 * outline on each call and cache the result in their fields. After clearall, lookups find nothing.
 */
#include "uRestJsonBean.h"

#include <algorithm>

TRestJsonBean::TRestJsonBean(const QString &jsonString) : FJSOINString(jsonString) {
    // The members and the rows are found while the answer is checked: reading them never walks the answer again.
    const TJsonSpan parsed = ReadJson(QStringView(FJSOINString).trimmed(), &FOutline);
    // Text that does not parse leaves an invalid span and an empty outline rather than an error.
    if (parsed.isValid() && parsed.kind != TJsonSpan::Object)
        throw EJsonError("the answer is not a JSON object");
    preparedGetValue();
}

void TRestJsonBean::clearall() {
    Fdata.clear();
    Fmsg.clear();
    Fsuccess.clear();
    FDataRows.clear();
    FOutline = {};
}

TJsonSpan TRestJsonBean::member(QStringView name) const {
    for (const auto &[written, value] : FOutline.members)
        if (written.isText(name))
            return value;
    return {};
}

void TRestJsonBean::preparedGetValue() {
    // A data array is taken as the rows: the items found in it.
    const TJsonSpan data = member(u"data");
    FDataRows = {};
    if (data.kind != TJsonSpan::Array)
        return;
    const auto inData = [&data](const TJsonSpan &item) {
        // Strictly inside, because the array itself starts where data starts: with data at offset
        // 20 and length 30, items starting at 21 to 49 count.
        return item.raw.data() > data.raw.data() && item.raw.data() < data.raw.data() + data.raw.size();
    };
    const QList<TJsonSpan> &items = FOutline.nestedItems;
    const auto first = std::find_if(items.cbegin(), items.cend(), inData);
    // Only the first unbroken run of such items is taken.
    const auto last = std::find_if_not(first, items.cend(), inData);
    // Usually every item found is a row: the list is then shared, not copied.
    FDataRows = items.mid(first - items.cbegin(), last - first);
}

QString TRestJsonBean::success() {
    const TJsonSpan value = member(u"success");
    // A missing success member reads as "-1".
    Fsuccess = value.isValid() ? value.textForm() : QStringLiteral("-1");
    return Fsuccess;
}

QString TRestJsonBean::msg() {
    Fmsg = member(u"msg").textForm();
    return Fmsg;
}

QString TRestJsonBean::data() {
    Fdata = member(u"data").textForm();
    return Fdata;
}

int TRestJsonBean::count() const {
    return int(FDataRows.size());
}

TJsonSpan TRestJsonBean::row(int iRow) const {
    return iRow >= 0 && iRow < count() ? FDataRows.at(iRow) : TJsonSpan();
}

namespace {
QString memberText(const TJsonSpan &holder, const QString &fieldname, const char *where) {
    // A holder that is not an object, or that lacks the member, throws instead of returning empty
    // text.
    if (holder.kind != TJsonSpan::Object)
        throw EJsonError(std::string(where) + " is not a JSON object");
    const TJsonSpan value = holder.member(fieldname);
    if (!value.isValid())
        throw EJsonError(std::string(where) + " has no member " + fieldname.toStdString());
    return value.textForm();
}
} // namespace

QString TRestJsonBean::dataValue(const QString &fieldname) const {
    return memberText(member(u"data"), fieldname, "data");
}

QString TRestJsonBean::dataValue(int iRow, const QString &fieldname) const {
    if (iRow < 0 || iRow >= count())
        return {};
    return memberText(FDataRows.at(iRow), fieldname, "row");
}
