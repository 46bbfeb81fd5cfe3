#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <utility>

// JSON read where it lies: a value is a view into the text it came in, never a copy or a tree, so that an answer
// of many rows costs little more than its text. The text must outlive every view taken from it.
struct TJsonSpan {
    enum Kind { Invalid, Null, Bool, Number, String, Array, Object };
    Kind kind = Invalid;
    QStringView raw;      // the value's JSON text as written; a string with its quotes
    bool escaped = false; // a string with an escape in it (its content differs from what is written)

    bool isValid() const { return kind != Invalid; }
    // A string whose content is that text.
    bool isText(QStringView text) const;
    // First member of that name of an object; Invalid when there is none or this is no object.
    TJsonSpan member(QStringView name) const;
    // The value as the cloud's readers take it: a number's digits as sent, true/false/null as words, a string
    // decoded with each embedded double quote turned into a backslash, an object or array as its JSON text with
    // every double quote removed. A string without escapes is a view of the text; anything else is made in scratch,
    // whose content the view then shows (scratch must outlive it).
    QStringView textForm(QString &scratch) const;
    QString textForm() const;
};

// What ReadJson notes on its way through a text, so that reading the envelope and the rows of an answer afterwards
// never walks the whole text again.
struct TJsonOutline {
    QList<std::pair<TJsonSpan, TJsonSpan>> members; // the root object's members, name and value, in the order sent
    QList<TJsonSpan> nestedItems;                   // the items of every array one level below the root
};

// The whole text as one JSON value (blanks around it allowed, nesting at most 256 deep); Invalid when it is none.
// When outline is given, it is filled in the same pass (and left empty for a text that is no JSON).
TJsonSpan ReadJson(QStringView text, TJsonOutline *outline = nullptr);

// The members of an object in the order sent; the object must come from ReadJson.
class TJsonMembers {
public:
    explicit TJsonMembers(TJsonSpan object);
    // The next member: its name (a string) and its value.
    bool next(TJsonSpan &name, TJsonSpan &value);

private:
    QStringView s_;
    qsizetype pos_ = 0;
};

// The items of an array in order; the array must come from ReadJson.
class TJsonItems {
public:
    explicit TJsonItems(TJsonSpan array);
    bool next(TJsonSpan &item);

private:
    QStringView s_;
    qsizetype pos_ = 0;
};
