#include "uRestJsonBean.h"

#include <algorithm>

TRestJsonBean::TRestJsonBean(const QString &jsonString) : FJSOINString(jsonString) {
    // The rows are found while the answer is checked: reading row after row never walks the answer again.
    const TJsonSpan parsed = ReadJson(QStringView(FJSOINString).trimmed(), &FNestedItems);
    if (parsed.isValid() && parsed.kind != TJsonSpan::Object)
        throw EJsonError("the answer is not a JSON object");
    FJSONObject = parsed;
    preparedGetValue();
}

void TRestJsonBean::clearall() {
    Fdata.clear();
    Fmsg.clear();
    Fsuccess.clear();
    FDataRows.clear();
    FNestedItems.clear();
    FJSONObject = {};
}

void TRestJsonBean::preparedGetValue() {
    // A data array is taken as the rows: the items found in it.
    const TJsonSpan data = FJSONObject.member(u"data");
    FDataRows = {};
    if (data.kind != TJsonSpan::Array)
        return;
    const auto inData = [&data](const TJsonSpan &item) {
        return item.raw.data() > data.raw.data() && item.raw.data() < data.raw.data() + data.raw.size();
    };
    const auto first = std::find_if(FNestedItems.cbegin(), FNestedItems.cend(), inData);
    const auto last = std::find_if_not(first, FNestedItems.cend(), inData);
    // Usually every item found is a row: the list is then shared, not copied.
    FDataRows = FNestedItems.mid(first - FNestedItems.cbegin(), last - first);
}

QString TRestJsonBean::success() {
    const TJsonSpan member = FJSONObject.member(u"success");
    Fsuccess = member.isValid() ? member.textForm() : QStringLiteral("-1");
    return Fsuccess;
}

QString TRestJsonBean::msg() {
    Fmsg = FJSONObject.member(u"msg").textForm();
    return Fmsg;
}

QString TRestJsonBean::data() {
    Fdata = FJSONObject.member(u"data").textForm();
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
    if (holder.kind != TJsonSpan::Object)
        throw EJsonError(std::string(where) + " is not a JSON object");
    const TJsonSpan value = holder.member(fieldname);
    if (!value.isValid())
        throw EJsonError(std::string(where) + " has no member " + fieldname.toStdString());
    return value.textForm();
}
} // namespace

QString TRestJsonBean::dataValue(const QString &fieldname) const {
    return memberText(FJSONObject.member(u"data"), fieldname, "data");
}

QString TRestJsonBean::dataValue(int iRow, const QString &fieldname) const {
    if (iRow < 0 || iRow >= count())
        return {};
    return memberText(FDataRows.at(iRow), fieldname, "row");
}
