#pragma once

#include "JsonText.h"

#include <QList>
#include <QString>

#include <stdexcept>

// Raised for an answer whose top level is JSON but no object, and by dataValue for a member that is not there.
class EJsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The envelope of one cloud answer: {"success":..., "msg":..., "data": object or array of rows}.
// Every value is handed out as text: a number's digits as sent, true/false/null as words, strings without
// their quotes (a backslash left where an embedded quote was), objects and arrays as JSON text without quotes.
// The answer is read in place: the envelope keeps the text and where each row of the data array lies in it.
class TRestJsonBean {
public:
    // Throws EJsonError when the text is valid JSON but not an object; text that is no JSON gives an empty envelope.
    explicit TRestJsonBean(const QString &jsonString);
    TRestJsonBean(const TRestJsonBean &) = delete;
    TRestJsonBean &operator=(const TRestJsonBean &) = delete;

    void clearall();
    void preparedGetValue();

    // The answer text given to the constructor.
    const QString &text() const { return FJSOINString; }

    QString success();
    QString msg();
    QString data();
    int count() const;

    // Row iRow of the data array, a view into text(); Invalid when iRow is not below count.
    TJsonSpan row(int iRow) const;
    // Member of the data object; throws EJsonError when data is no object or lacks the member.
    QString dataValue(const QString &fieldname) const;
    // Member of row iRow of the data array; empty when iRow is not below count; throws like the one above.
    QString dataValue(int iRow, const QString &fieldname) const;

private:
    QString FJSOINString;
    QString Fdata;
    QString Fmsg;
    QString Fsuccess;
    // The member of the answer of that name; Invalid when there is none.
    TJsonSpan member(QStringView name) const;

    TJsonOutline FOutline; // the answer's members and rows
    QList<TJsonSpan> FDataRows; // the items of the data array
};
