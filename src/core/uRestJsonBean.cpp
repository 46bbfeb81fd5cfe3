#include "uRestJsonBean.h"

#include "JsonText.h"

TRestJsonBean::TRestJsonBean(const QString &jsonString) : FJSOINString(jsonString) {
    std::unique_ptr<TJsonValue> parsed = ParseJson(jsonString.trimmed());
    if (parsed && parsed->kind != TJsonValue::Object)
        throw EJsonError("the answer is not a JSON object");
    FJSONObject = std::move(parsed);
    // A data array is taken as the rows. Its kind is looked at rather than its text, which would be a second copy
    // of a large answer.
    preparedGetValue();
}

TRestJsonBean::~TRestJsonBean() = default;

void TRestJsonBean::clearall() {
    Fdata.clear();
    Fmsg.clear();
    Fsuccess.clear();
    FDataJSONArray = nullptr;
    FJSONObject.reset();
}

void TRestJsonBean::preparedGetValue() {
    const TJsonValue *member = FJSONObject ? FJSONObject->member(QStringLiteral("data")) : nullptr;
    FDataJSONArray = member && member->kind == TJsonValue::Array ? member : nullptr;
}

QString TRestJsonBean::success() {
    const TJsonValue *member = FJSONObject ? FJSONObject->member(QStringLiteral("success")) : nullptr;
    Fsuccess = member ? member->textForm() : QStringLiteral("-1");
    return Fsuccess;
}

QString TRestJsonBean::msg() {
    const TJsonValue *member = FJSONObject ? FJSONObject->member(QStringLiteral("msg")) : nullptr;
    Fmsg = member ? member->textForm() : QString();
    return Fmsg;
}

QString TRestJsonBean::data() {
    const TJsonValue *member = FJSONObject ? FJSONObject->member(QStringLiteral("data")) : nullptr;
    Fdata = member ? member->textForm() : QString();
    return Fdata;
}

int TRestJsonBean::count() const {
    return FDataJSONArray ? int(FDataJSONArray->items.size()) : 0;
}

namespace {
QString memberText(const TJsonValue *holder, const QString &fieldname, const char *where) {
    if (!holder || holder->kind != TJsonValue::Object)
        throw EJsonError(std::string(where) + " is not a JSON object");
    const TJsonValue *value = holder->member(fieldname);
    if (!value)
        throw EJsonError(std::string(where) + " has no member " + fieldname.toStdString());
    return value->textForm();
}
} // namespace

QString TRestJsonBean::dataValue(const QString &fieldname) const {
    const TJsonValue *dataMember = FJSONObject ? FJSONObject->member(QStringLiteral("data")) : nullptr;
    return memberText(dataMember, fieldname, "data");
}

QString TRestJsonBean::dataValue(int iRow, const QString &fieldname) const {
    if (iRow < 0 || iRow >= count())
        return {};
    return memberText(&FDataJSONArray->items.at(iRow), fieldname, "row");
}
