/*
 * Reads and writes the hand-edited master tables through one column description per table.
 * MasterColumns gives the columns, and Text gives the table name, the key column and the sort
 * clause. Rows, InsertMasterRow, UpdateMasterRow and DeleteMasterRow build their SQL only from
 * these two and bind every value by name. Bound filters a caller's value map down to the described
 * columns, so extra keys never reach the SQL. CategoryNames, CategoryNumber and AddNumberedRooms
 * work on t_type and t_room directly.
 */
#include "dmMasterEdit.h"

#include "dmPub.h"

namespace {

// Table name, key column and sort clause of one master table. Rows selects the key first and
// appends the order clause after any where clause.
struct TTableText {
    QString name;
    QString key;   // the row number's column
    QString order; // "" or an order clause of the program's own
};

// A value outside the four enumerators gives an all-empty description.
TTableText Text(TMasterTable table) {
    switch (table) {
    case TMasterTable::FoodTypes:
        return {QStringLiteral("t_type"), QStringLiteral("id"), QStringLiteral(" order by sortno asc")};
    case TMasterTable::Rooms:
        return {QStringLiteral("t_room"), QStringLiteral("id"), QStringLiteral(" order by sortno asc")};
    case TMasterTable::Dishes:
        return {QStringLiteral("t_book"), QStringLiteral("id"), QStringLiteral(" order by sortno asc")};
    case TMasterTable::Members:
        // Members have no key column of their own; the row number stands in.
        return {QStringLiteral("t_customer"), QStringLiteral("rowid"), {}};
    }
    return {};
}

// Column names in description order. Rows relies on this order to map result columns 1, 2, ...
// back to names.
QStringList Names(TMasterTable table) {
    QStringList names;
    for (const TMasterColumn &column : MasterColumns(table))
        names << column.name;
    return names;
}

// Values bound by column name; only columns of the description.
QVariantMap Bound(TMasterTable table, const QVariantMap &values, bool keepNull) {
    QVariantMap bound;
    for (const QString &name : Names(table)) {
        const QVariant value = values.value(name);
        if (keepNull || (values.contains(name) && !value.isNull()))
            bound.insert(name, value);
    }
    return bound;
}

} // namespace

// The static lists are built once. Any table other than the first three falls through to the
// member columns.
const QList<TMasterColumn> &MasterColumns(TMasterTable table) {
    using K = TValueKind;
    static const QList<TMasterColumn> foodTypes = {{"typename"}, {"sortno", K::Whole}, {"remark"}};
    static const QList<TMasterColumn> rooms = {{"roomname"}, {"roomtype", K::Whole}, {"print"},
                                               {"area"},     {"sortno", K::Whole},   {"remark"}};
    static const QList<TMasterColumn> dishes = {{"foodname"},
                                                {"price", K::Real},
                                                {"retailprice", K::Real},
                                                {"unit"},
                                                {"print"},
                                                {"cooker"},
                                                {"typename"},
                                                {"typeno", K::Whole},
                                                {"onsale", K::Flag},
                                                {"cookway", K::Flag},
                                                {"sortno", K::Whole},
                                                {"image"},
                                                {"memo"}};
    static const QList<TMasterColumn> members = {{"custname"}, {"custno"}, {"points", K::Real}, {"joindate", K::Date},
                                                 {"post"},     {"level"},  {"address"},         {"company"}};
    switch (table) {
    case TMasterTable::FoodTypes:
        return foodTypes;
    case TMasterTable::Rooms:
        return rooms;
    case TMasterTable::Dishes:
        return dishes;
    case TMasterTable::Members:
        break;
    }
    return members;
}

namespace {

// where must be empty or start with a space, because it is placed between the table name and the
// order clause. Column 0 is the key, and column i+1 is the i-th described name.
QList<TMasterRow> Rows(TMasterTable table, const QString &where, const QVariantMap &params) {
    const TTableText text = Text(table);
    const QStringList names = Names(table);
    QSqlQuery query = DmConn().Exec(QStringLiteral("select %1, %2 from %3%4%5")
                                        .arg(text.key, names.join(QStringLiteral(", ")), text.name, where, text.order),
                                    params);
    QList<TMasterRow> rows;
    while (query.next()) {
        TMasterRow row{query.value(0).toLongLong(), {}};
        for (int i = 0; i < names.size(); ++i)
            row.values.insert(names.at(i), query.value(i + 1));
        rows.append(row);
    }
    return rows;
}

} // namespace

QList<TMasterRow> ReadMasterRows(TMasterTable table) {
    return Rows(table, {}, {});
}

std::optional<TMasterRow> ReadMasterRow(TMasterTable table, qint64 key) {
    const QList<TMasterRow> rows =
        Rows(table, QStringLiteral(" where %1=:rowkey").arg(Text(table).key), {{QStringLiteral("rowkey"), key}});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

qint64 InsertMasterRow(TMasterTable table, const QVariantMap &values) {
    const QVariantMap bound = Bound(table, values, false);
    // QVariantMap keys come out sorted, and the placeholders are built from the same list, so
    // columns and values line up.
    const QStringList names = bound.keys();
    QStringList placeholders;
    for (const QString &name : names)
        placeholders << QLatin1Char(':') + name;
    const QString sql =
        names.isEmpty() ? QStringLiteral("insert into %1 default values").arg(Text(table).name)
                        : QStringLiteral("insert into %1(%2) values(%3)")
                              .arg(Text(table).name, names.join(QLatin1Char(',')), placeholders.join(QLatin1Char(',')));
    return DmConn().Exec(sql, bound).lastInsertId().toLongLong();
}

void UpdateMasterRow(TMasterTable table, qint64 key, const QVariantMap &values) {
    const TTableText text = Text(table);
    // Every described column is assigned, so a column absent from values is written as null.
    QVariantMap bound = Bound(table, values, true);
    QStringList assignments;
    for (const QString &name : bound.keys())
        assignments << name + QStringLiteral("=:") + name;
    // Added after the assignment list is built, so the key column itself is never set.
    bound.insert(QStringLiteral("rowkey"), key);
    DmConn().Exec(QStringLiteral("update %1 set %2 where %3=:rowkey")
                      .arg(text.name, assignments.join(QLatin1Char(',')), text.key),
                  bound);
}

void DeleteMasterRow(TMasterTable table, qint64 key) {
    const TTableText text = Text(table);
    DmConn().Exec(QStringLiteral("delete from %1 where %2=:rowkey").arg(text.name, text.key),
                  {{QStringLiteral("rowkey"), key}});
}

QStringList CategoryNames() {
    QSqlQuery query = DmConn().Exec(QStringLiteral("select typename from t_type order by sortno asc"));
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}

QVariant CategoryNumber(const QString &typeName) {
    // Of several categories with that name, the one with the lowest sort number wins, then the one
    // with the lowest row number.
    QSqlQuery query = DmConn().Exec(
        QStringLiteral("select SID, id from t_type where typename=:typename order by sortno asc, id asc limit 1"),
        {{QStringLiteral("typename"), typeName}});
    if (!query.next())
        return {};
    const QVariant sid = query.value(0);
    // A null or empty SID falls back to the row number. Example: SID empty and id 7 gives 7.
    return sid.isNull() || sid.toString().isEmpty() ? query.value(1) : sid;
}

void AddNumberedRooms(const QString &admin, int first, int last, const QString &suffix, int roomType) {
    // All inserts go through one DmConn().Transaction call. Example: first 1, last 3 and suffix
    // "A" add 1A, 2A and 3A.
    DmConn().Transaction([&] {
        for (int number = first; number <= last; ++number)
            DmConn().Exec(QStringLiteral("insert into t_room(userno,roomname,roomtype,sortno) "
                                         "values(:userno,:roomname,:roomtype,:sortno)"),
                          {{QStringLiteral("userno"), admin},
                           {QStringLiteral("roomname"), QString::number(number) + suffix},
                           {QStringLiteral("roomtype"), roomType},
                           {QStringLiteral("sortno"), 100}});
    });
}
