#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// dmMasterEdit: the rows that the master-data editors of the cashier desk change by hand: dish categories, rooms and
// tables, dishes and members. Table and column names come only from the descriptions below; every value is bound.
// Each call uses the calling thread's connection; database errors are raised as TDbError.

enum class TMasterTable { FoodTypes, Rooms, Dishes, Members };

// How a column's value is typed in and stored.
enum class TValueKind { Text, Whole, Real, Flag, Date };

struct TMasterColumn {
    QString name;
    TValueKind kind = TValueKind::Text;
};

// The columns an editor reads and writes. A row added here carries no shop account, cloud id or cloud key.
const QList<TMasterColumn> &MasterColumns(TMasterTable table);

// One row: its key (the row number) and its values by column name.
struct TMasterRow {
    qint64 key = 0;
    QVariantMap values;
};

// Every row in the editor's order (categories, rooms and dishes by sort number; members as stored).
QList<TMasterRow> ReadMasterRows(TMasterTable table);
// One row as stored; nothing when it is gone.
std::optional<TMasterRow> ReadMasterRow(TMasterTable table, qint64 key);
// Adds a row with the given values (a column left out or null takes the table's default); returns its key.
qint64 InsertMasterRow(TMasterTable table, const QVariantMap &values);
// Writes every column of the table's description from values.
void UpdateMasterRow(TMasterTable table, qint64 key, const QVariantMap &values);
void DeleteMasterRow(TMasterTable table, qint64 key);

// The category names in sort order.
QStringList CategoryNames();
// The number a dish of that category carries: the category's cloud id, or its row number when it has none; null
// when no category has that name.
QVariant CategoryNumber(const QString &typeName);

// Adds the rooms first..last (none when last < first) named by the number and the suffix, of the shop admin, with
// sort number 100, in one transaction; names already there are not looked at.
void AddNumberedRooms(const QString &admin, int first, int last, const QString &suffix, int roomType);
