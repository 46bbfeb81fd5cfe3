/*
 * Stores and reads a shop's master data through TCloudDb::run. Each add method inserts one row and
 * returns its id, taking the given id or, when it is 0, the one the database assigns. The row
 * methods answer with JSON through SelectRows and the member tables below, which fix the name,
 * order and conversion of each answer member. dish and room read a single record back into its
 * struct.
 */
#include "Menu.h"

#include "JsonRows.h"

#include <QSqlQuery>

namespace {

// billno is built in SQL as a letter and the id, so the type with id 7 gives "T7"; members given
// no kind are Text.
const TMember kTypeMembers[] = {
    {"id", "id", TMemberKind::Whole},         {"billno", "'T' || id"}, {"typename", "typename"},
    {"sortno", "sortno", TMemberKind::Whole}, {"remark", "remark"},
};

// cookway is not read by the station's master-data sync; it is sent so the menu can say which dishes offer
// cooking preferences.
const TMember kDishMembers[] = {
    {"id", "id", TMemberKind::Whole},
    {"billno", "'D' || id"},
    {"foodname", "foodname"},
    {"py", "py"},
    {"typename", "(SELECT typename FROM dishtype t WHERE t.id=dish.typeno)"},
    {"typeno", "typeno", TMemberKind::Whole},
    {"volume", "volume", TMemberKind::Whole},
    {"discount", "discount", TMemberKind::Whole},
    {"price", "price", TMemberKind::Money},
    {"price2", "price2", TMemberKind::Money},
    {"price3", "price3", TMemberKind::Money},
    {"price4", "price4", TMemberKind::Money},
    {"price5", "price5", TMemberKind::Money},
    {"unit", "unit"},
    {"unit2", "unit2"},
    {"unit3", "unit3"},
    {"unit4", "unit4"},
    {"unit5", "unit5"},
    {"image", "? || '/img/d' || id || '.jpg'"},
    {"print", "print"},
    {"cooker", "cooker"},
    {"memo", "memo"},
    {"cookway", "cookway", TMemberKind::Whole},
};

// userno is filled from the room's shop column.
const TMember kRoomMembers[] = {
    {"id", "id", TMemberKind::Whole},
    {"billno", "'R' || id"},
    {"userno", "shop"},
    {"roomname", "roomname"},
    {"roomtype", "roomtype", TMemberKind::Whole},
    {"print", "print"},
    {"area", "area"},
    {"sortno", "sortno", TMemberKind::Whole},
    {"remark", "remark"},
};

const TMember kPrinterMembers[] = {
    {"printname", "printname"}, {"printer", "printer"}, {"model", "model"},
    {"pagesize", "pagesize"},   {"brand", "brand"},
};

// An id of 0 or below binds a NULL typed as a long long, so the id comes from the database and
// LastId reads it back.
QVariant IdOrNull(qint64 id) {
    return id > 0 ? QVariant(id) : QVariant(QMetaType(QMetaType::LongLong));
}

qint64 LastId(QSqlQuery &query) {
    return query.lastInsertId().toLongLong();
}

} // namespace

QString DishImageUrl(const QString &imageBase, qint64 dishId) {
    return imageBase + QStringLiteral("/img/d%1.jpg").arg(dishId);
}

TMenu::TMenu(TCloudDb &db) : db_(db) {}

qint64 TMenu::addType(const QString &shop, const TDishType &type) {
    QSqlQuery query = db_.run(QStringLiteral("INSERT INTO dishtype(id,shop,typename,sortno,remark) VALUES(?,?,?,?,?)"),
                              {IdOrNull(type.id), shop, type.typeName, type.sortNo, type.remark});
    return LastId(query);
}

qint64 TMenu::addDish(const QString &shop, const TDish &dish) {
    // The values follow the column list: six fixed columns, the five prices, the five units, then
    // the last five, 21 in all to match the placeholders.
    QVariantList values{IdOrNull(dish.id), shop, dish.foodName, dish.py, dish.typeNo, dish.volume};
    for (const qint64 price : dish.prices)
        values << price;
    for (const QString &unit : dish.units)
        values << unit;
    values << dish.discount << dish.print << dish.cooker << dish.memo << int(dish.cookWay);
    QSqlQuery query =
        db_.run(QStringLiteral("INSERT INTO dish(id,shop,foodname,py,typeno,volume,price,price2,price3,price4,price5,"
                               "unit,unit2,unit3,unit4,unit5,discount,print,cooker,memo,cookway)"
                               " VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                values);
    return LastId(query);
}

qint64 TMenu::addRoom(const QString &shop, const TRoom &room) {
    QSqlQuery query = db_.run(
        QStringLiteral("INSERT INTO room(id,shop,roomname,roomtype,print,area,sortno,remark)"
                       " VALUES(?,?,?,?,?,?,?,?)"),
        {IdOrNull(room.id), shop, room.roomName, room.roomType, room.print, room.area, room.sortNo, room.remark});
    return LastId(query);
}

void TMenu::savePrinter(const QString &shop, const TPrinter &printer) {
    // A printer with the same shop and printname is updated in place rather than added a second
    // time.
    db_.run(QStringLiteral("INSERT INTO printer(shop,printname,printer,model,pagesize,brand) VALUES(?,?,?,?,?,?)"
                           " ON CONFLICT(shop,printname) DO UPDATE SET printer=excluded.printer,"
                           " model=excluded.model, pagesize=excluded.pagesize, brand=excluded.brand"),
            {shop, printer.printName, printer.printer, printer.model, printer.pageSize, printer.brand});
}

int TMenu::addNumberedRooms(const QString &shop, int first, int last, const QString &suffix, int roomType) {
    int added = 0;
    for (int number = first; number <= last; ++number) {
        // print is stored as '', sortno as 100, and area and remark are empty. A row the database
        // ignores counts 0 in numRowsAffected: rooms 1 to 3 with suffix "A", where "2A" already
        // exists, add "1A" and "3A" and return 2. When first is above last, nothing is added and 0
        // is returned.
        QSqlQuery query = db_.run(QStringLiteral("INSERT OR IGNORE INTO room(shop,roomname,roomtype,print,area,sortno,"
                                                 "remark) VALUES(?,?,?,'',?,100,'')"),
                                  {shop, QString::number(number) + suffix, roomType, QString()});
        added += query.numRowsAffected();
    }
    return added;
}

QJsonArray TMenu::typeRows(const QString &shop) {
    return SelectRows(db_, kTypeMembers, QStringLiteral("FROM dishtype WHERE shop=? ORDER BY sortno, id"), {shop});
}

QJsonArray TMenu::dishRows(const QString &shop, const QString &imageBase) {
    return SelectRows(db_, kDishMembers, QStringLiteral("FROM dish WHERE shop=? ORDER BY typeno, id"),
                      {imageBase, shop});
}

QJsonArray TMenu::roomRows(const QString &shop) {
    return SelectRows(db_, kRoomMembers, QStringLiteral("FROM room WHERE shop=? ORDER BY sortno, id"), {shop});
}

QJsonArray TMenu::printerRows(const QString &shop) {
    return SelectRows(db_, kPrinterMembers, QStringLiteral("FROM printer WHERE shop=? ORDER BY id"), {shop});
}

std::optional<TDish> TMenu::dish(const QString &shop, qint64 id) {
    // The column order fixes the indexes read below: prices at 5..9 and units at 10..14.
    QSqlQuery query = db_.run(QStringLiteral("SELECT id,foodname,py,typeno,volume,price,price2,price3,price4,price5,"
                                             "unit,unit2,unit3,unit4,unit5,discount,print,cooker,memo,cookway"
                                             " FROM dish WHERE shop=? AND id=?"),
                              {shop, id});
    if (!query.next())
        return std::nullopt;
    TDish dish;
    dish.id = query.value(0).toLongLong();
    dish.foodName = query.value(1).toString();
    dish.py = query.value(2).toString();
    dish.typeNo = query.value(3).toLongLong();
    dish.volume = query.value(4).toInt();
    for (int i = 0; i < 5; ++i) {
        dish.prices[i] = query.value(5 + i).toLongLong();
        dish.units[i] = query.value(10 + i).toString();
    }
    dish.discount = query.value(15).toInt();
    dish.print = query.value(16).toString();
    dish.cooker = query.value(17).toString();
    dish.memo = query.value(18).toString();
    // cookway holds the integer written by addDish, so any non-zero value reads as true.
    dish.cookWay = query.value(19).toBool();
    return dish;
}

std::optional<TRoom> TMenu::room(const QString &shop, const QString &roomName) {
    QSqlQuery query =
        db_.run(QStringLiteral("SELECT id,roomtype,print,area,sortno,remark FROM room WHERE shop=? AND roomname=?"),
                {shop, roomName});
    if (!query.next())
        return std::nullopt;
    // The values follow the TRoom field order: id, roomName, roomType, print, area, sortNo,
    // remark.
    return TRoom{query.value(0).toLongLong(), roomName,
                 query.value(1).toInt(),      query.value(2).toString(),
                 query.value(3).toString(),   query.value(4).toInt(),
                 query.value(5).toString()};
}

QList<qint64> TMenu::dishIds(const QString &shop) {
    QList<qint64> ids;
    QSqlQuery query = db_.run(QStringLiteral("SELECT id FROM dish WHERE shop=? ORDER BY id"), {shop});
    while (query.next())
        ids << query.value(0).toLongLong();
    return ids;
}

QStringList TMenu::roomNames(const QString &shop) {
    QStringList names;
    // The order is the same as in roomRows, so the names line up with the room rows of the answer.
    QSqlQuery query = db_.run(QStringLiteral("SELECT roomname FROM room WHERE shop=? ORDER BY sortno, id"), {shop});
    while (query.next())
        names << query.value(0).toString();
    return names;
}
