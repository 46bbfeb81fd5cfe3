#pragma once

#include "CloudDb.h"

#include <QJsonArray>
#include <QJsonObject>

#include <span>

// How a column becomes a JSON member of an answer row.
enum class TMemberKind {
    Text,   // JSON string; NULL reads as ""
    Whole,  // JSON integer
    Money,  // cents in the database, a JSON number of yuan in the answer (1250 -> 12.5)
    Number, // JSON number
};

// One member of an answer row: its name and the SQL expression that gives it.
struct TMember {
    const char *name;
    const char *expression;
    TMemberKind kind = TMemberKind::Text;
};

// "SELECT <expressions of members> " + rest, run with values; every row becomes an object with exactly these
// members.
QJsonArray SelectRows(TCloudDb &db, std::span<const TMember> members, const QString &rest,
                      const QVariantList &values = {});

// Money as yuan for JSON, and text such as "12.50" or "8" as cents; false when the text is not a number.
double Yuan(qint64 cents);
bool ParseCents(const QString &text, qint64 &cents);
