#pragma once

#include <QSqlDatabase>

// The station database as this program builds it: every table, the values a row starts with, and the numbered
// steps that bring a file made by an earlier release up to date. The file carries the number of the last step
// it has had in PRAGMA user_version.
int SchemaVersion();

// Applies the steps the file has not had yet, all in one write transaction, and records the new number.
// A fresh, empty file gets the whole schema and the one t_system row. Throws TDbError; nothing is applied then.
void UpgradeSchema(const QSqlDatabase &db);
