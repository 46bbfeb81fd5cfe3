#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

struct sqlite3;

// Dates live in the database as local time text "yyyy-MM-dd HH:mm:ss": the form to bind when writing one.
QString DbDateText(const QDateTime &when);

// Reads a stored date: "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss" (seconds and a fraction optional,
// one-digit month, day and hour accepted), or the date alone (midnight). Local time; invalid for anything else.
QDateTime ParseDbDate(const QString &text);

// Registers the SQL functions that the station's statements use, on an open connection:
//   now()                    the clock's local time as stored text
//   datediff(unit, a, b)     unit boundaries crossed from a to b: 'd' days, 'h' hours, 'n' minutes,
//                            's' seconds, 'm' months (23:59 yesterday to 00:01 today is one day)
//   format(date, pattern)    date text by a pattern of yyyy yy mm m dd d hh h nn n ss s ("mm" after an hour is
//                            minutes), e.g. format(billdate, 'yyyy-mm-dd')
// A null argument gives null; a date that cannot be read gives null (datediff) or the text unchanged (format).
// Throws TDbError when the connection is not an open SQLite connection.
void RegisterSqlFunctions(const QSqlDatabase &db);

// The SQLite connection under an open Qt connection, for the statements that bind values in place.
// Throws TDbError when the connection is not an open SQLite connection.
sqlite3 *SqliteHandle(const QSqlDatabase &db);
