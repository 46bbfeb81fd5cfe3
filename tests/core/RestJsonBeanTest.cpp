/*
 * Tests TRestJsonBean, which parses a cloud answer envelope with success, msg and data members and
 * hands them out as text. Scalars come back as the exact characters sent, so numbers, true and
 * null keep their spelling. Rows come only from a data member that is an array. dataValue, by row
 * or by key, throws EJsonError for a missing key or for data that is not an object. Text that
 * fails to parse leaves an empty envelope with success "-1" instead of throwing, but a top-level
 * array is refused with an exception.
 */
#include "TestSupport.h"
#include "uRestJsonBean.h"

#include <gtest/gtest.h>

TEST(RestJsonBean, RowsOfTheDataArray) {
    // Blanks before and after the object are accepted.
    TRestJsonBean bean(
        R"(  {"success":1,"msg":"ok","data":[{"id":5,"typename":"热菜","price":12.50,"onsale":true,"memo":null}]} )");
    EXPECT_EQ(bean.success(), "1");
    EXPECT_EQ(bean.msg(), "ok");
    EXPECT_EQ(bean.count(), 1);
    EXPECT_EQ(bean.dataValue(0, "id"), "5");
    EXPECT_EQ(bean.dataValue(0, "typename"), "热菜");
    EXPECT_EQ(bean.dataValue(0, "price"), "12.50"); // the digits as sent
    EXPECT_EQ(bean.dataValue(0, "onsale"), "true");
    EXPECT_EQ(bean.dataValue(0, "memo"), "null");
    // A row index outside 0 to count-1 gives empty text instead of throwing, unlike a missing key
    // in a row that exists.
    EXPECT_EQ(bean.dataValue(1, "id"), "");
    EXPECT_EQ(bean.dataValue(-1, "id"), "");
    EXPECT_THROW(bean.dataValue(0, "missing"), EJsonError);
    // Without a row index, dataValue treats data as an object, so an array data throws.
    EXPECT_THROW(bean.dataValue("id"), EJsonError); // data is no object
}

TEST(RestJsonBean, FailureAnswers) {
    // Empty text, an HTML page, a cut-off object and a bare word all end in the same empty
    // envelope.
    const QString notJson[] = {"", "<html><body>502 Bad Gateway</body></html>", "{\"success\":", "success"};
    for (const QString &text : notJson) {
        TRestJsonBean bean(text);
        EXPECT_EQ(bean.success(), "-1") << text.toStdString();
        EXPECT_EQ(bean.msg(), "");
        EXPECT_EQ(bean.data(), "");
        EXPECT_EQ(bean.count(), 0);
    }
    // A well-formed refusal keeps its own success and msg; the absent data reads as empty text
    // with no rows.
    TRestJsonBean refused(R"({"success":"0","msg":"签名错误"})");
    EXPECT_EQ(refused.success(), "0");
    EXPECT_EQ(refused.msg(), "签名错误");
    EXPECT_EQ(refused.data(), "");
    EXPECT_EQ(refused.count(), 0);
    EXPECT_THROW(refused.dataValue("nickname"), EJsonError);

    // A top-level array throws from the constructor, whereas broken text does not.
    EXPECT_THROW(TRestJsonBean("[1,2]"), EJsonError);
    TRestJsonBean cleared(R"({"success":"1"})");
    // clearall brings success back to "-1", the same as text that did not parse.
    cleared.clearall();
    EXPECT_EQ(cleared.success(), "-1");
}

TEST(RestJsonBean, ObjectDataAndTextForms) {
    TRestJsonBean bean(
        R"({"success":"1","data":{"nickname":"青禾小馆","say":"he said \"hi\"","n":-1.5e3,"tags":["a",1]}})");
    // The text form drops every quotation mark, including the escaped ones inside a string, while
    // their backslashes stay; dataValue of say gives the same he said \hi\.
    EXPECT_EQ(bean.data(), R"({nickname:青禾小馆,say:he said \hi\,n:-1.5e3,tags:[a,1]})");
    EXPECT_EQ(bean.dataValue("nickname"), "青禾小馆");
    EXPECT_EQ(bean.dataValue("say"), R"(he said \hi\)");
    EXPECT_EQ(bean.dataValue("n"), "-1.5e3");
    EXPECT_EQ(bean.dataValue("tags"), "[a,1]");
    // An object data has keys but no rows.
    EXPECT_EQ(bean.count(), 0);
    EXPECT_THROW(bean.dataValue("absent"), EJsonError);

    TRestJsonBean stringData(R"({"success":"1","data":"[not an array]"})");
    // A string data is returned as its content without quotes and counts no rows, even though it
    // reads like an array.
    EXPECT_EQ(stringData.data(), "[not an array]");
    EXPECT_EQ(stringData.count(), 0);
}

TEST(RestJsonBean, DeepNestingIsRefusedNotACrash) {
    // The data is 100000 nested empty arrays; the parse must end in the empty envelope rather than
    // bring the test down.
    const QString deep = "{\"success\":\"1\",\"data\":" + QString(100000, '[') + QString(100000, ']') + "}";
    TRestJsonBean bean(deep);
    EXPECT_EQ(bean.success(), "-1");
}

TEST(RestJsonBean, TextThatIsNoJsonGivesAnEmptyEnvelope) {
    const char *const broken[] = {
        "{\"success\":\"1\x01\"}",     // a control character inside a string
        R"({"success":"\q"})",         // an escape that does not exist
        R"({"success":"\u12g4"})",     // \u without four hex digits
        R"({"success":1.})",           // a number without its decimals
        R"({"success":-})",            // a sign alone
        R"({"success":1e})",           // an exponent without digits
        R"({"success":tru})",          // half a word
        R"({"success":1}x)",           // text after the value
        R"({"success" 1})",            // no colon
        R"({"success":1,})",           // a comma before the end
        R"({"success":1,"data":[1,2)", // an array left open
        R"({"success":"1)",            // a string left open
    };
    // Each broken text is rejected as a whole, giving "-1" and no rows, even where success itself
    // was complete.
    for (const char *text : broken) {
        TRestJsonBean bean(QString::fromUtf8(text));
        EXPECT_EQ(bean.success(), "-1") << text;
        EXPECT_EQ(bean.count(), 0) << text;
    }
}

TEST(RestJsonBean, RowsComeFromTheDataArrayOnly) {
    TRestJsonBean bean(
        R"( { "success" : 1 , "before" : [ 7 , [8] ] , "data" : [ { "id" : 1 } , { "id" : "x" , "n\u0061me" : )"
        R"("a\/b\\c\u4e2d\n" } ] , "after" : [ { "id" : 9 } ] } )");
    EXPECT_EQ(bean.success(), "1");
    ASSERT_EQ(bean.count(), 2);
    EXPECT_EQ(bean.dataValue(0, "id"), "1");
    EXPECT_EQ(bean.dataValue(1, "id"), "x");
    EXPECT_EQ(bean.dataValue(1, "name"), "a/b\\c中\n");
    // row returns a span over the row's text; an index past the end gives an invalid span.
    EXPECT_EQ(bean.row(1).kind, TJsonSpan::Object);
    EXPECT_FALSE(bean.row(2).isValid());
    EXPECT_EQ(bean.data(), R"([{id:1},{id:x,name:a/b\c中)"
                           "\n}]");

    TRestJsonBean noRows(R"({"success":1,"rows":[{"id":1}],"data":[]})");
    // An array under any other key, here rows, is never read; only data counts, and it is empty.
    EXPECT_EQ(noRows.count(), 0);
}
