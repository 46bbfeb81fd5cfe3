#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

// A parsed JSON value that remembers what the cloud sent: a number keeps its digits as written.
struct TJsonValue {
    enum Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Null;
    QString scalar;          // Number: the digits as sent; Bool: "true"/"false"; String: the decoded content
    QList<TJsonValue> items; // Array
    QList<QPair<QString, TJsonValue>> members; // Object, in the order sent

    // First member of that name, or nullptr (also when this is no object).
    const TJsonValue *member(const QString &name) const;
    // The value's JSON text with every double quote removed; inside strings an embedded quote leaves a backslash.
    QString textForm() const;
};

// Parses a whole JSON text; nullptr when it is not valid JSON.
std::unique_ptr<TJsonValue> ParseJson(const QString &text);
