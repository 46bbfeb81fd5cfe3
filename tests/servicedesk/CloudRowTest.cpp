#include "CloudRow.h"

#include <gtest/gtest.h>

namespace {
// The row is read in place: its text must outlive the row.
struct TRowText {
    explicit TRowText(const QString &json) : text(json), span(ReadJson(text)) {}
    QString text;
    TJsonSpan span;
};
} // namespace

TEST(CloudRow, TextsAsSent) {
    const TRowText json(R"({"id":7,"name":"鱼香\"肉丝","empty":"","nothing":null,"on":true,"tags":["a",1],)"
                        R"("price":"12.50","id":8,"n\u0061me":"second"})");
    const TCloudRow row(json.span);
    const struct {
        const char16_t *field;
        const char16_t *text;
    } cases[] = {
        {u"name", u"鱼香\\肉丝"}, // an embedded quote leaves a backslash
        {u"empty", u""},
        {u"missing", u""},
        {u"nothing", u"null"},
        {u"on", u"true"},
        {u"tags", u"[a,1]"},
        {u"price", u"12.50"},
        {u"id", u"7"}, // of two members with one name the first counts, even when read after a later member
    };
    for (const auto &c : cases) {
        const QStringView text = row.text(c.field);
        EXPECT_EQ(text, QStringView(c.text)) << QStringView(c.field).toString().toStdString();
        EXPECT_NE(text.data(), nullptr); // stored as the empty text, never as null
    }
    EXPECT_EQ(row.text(u"name"), QStringView(u"鱼香\\肉丝"));
    EXPECT_EQ(row.id(u"id"), 7);
}

TEST(CloudRow, NumbersInRangeOrRefused) {
    const TRowText json(R"({"int":"-2147483648","big":2147483648,"id":9007199254740992,"idbig":9007199254740993,)"
                        R"("neg":-1,"price":"28.00","inf":"inf","nan":"NaN","huge":1e300,"max":1e11,"word":"two"})");
    const TCloudRow row(json.span);
    EXPECT_EQ(row.integer(u"int"), -2147483648LL);
    EXPECT_THROW(row.integer(u"big"), TConvertError);
    EXPECT_EQ(row.id(u"id"), 9007199254740992LL);
    EXPECT_THROW(row.id(u"idbig"), TConvertError);
    EXPECT_THROW(row.id(u"neg"), TConvertError);
    EXPECT_DOUBLE_EQ(row.number(u"price"), 28.0);
    EXPECT_DOUBLE_EQ(row.number(u"max"), 1e11);
    for (const char16_t *refused : {u"inf", u"nan", u"huge", u"word", u"missing"})
        EXPECT_THROW(row.number(refused), TConvertError) << QStringView(refused).toString().toStdString();
}
