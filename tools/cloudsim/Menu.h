#pragma once

#include "CloudDb.h"

#include <QJsonArray>
#include <QList>

#include <array>
#include <optional>

struct TDishType {
    qint64 id = 0; // 0: the database gives one
    QString typeName;
    int sortNo = 0;
    QString remark;
};

struct TDish {
    qint64 id = 0;
    QString foodName;
    QString py;
    qint64 typeNo = 0;
    // Portion n (0..4) is units[n] at prices[n] cents; portions 1..volume follow the first.
    int volume = 0;
    std::array<qint64, 5> prices{};
    std::array<QString, 5> units;
    int discount = 100;
    QString print; // kitchen printer name, "不打印" for none
    QString cooker;
    QString memo;
    bool cookWay = false; // offers cooking preferences
};

struct TRoom {
    qint64 id = 0;
    QString roomName;
    int roomType = 0; // 0 table, 1 room
    QString print;    // bill printer of the room
    QString area;
    int sortNo = 0;
    QString remark;
};

struct TPrinter {
    QString printName;
    QString printer;
    QString model;
    QString pageSize;
    QString brand;
};

// The master data of the shops: dish types, dishes, rooms and tables, printers. The cloud key billno of a
// type, dish or room is a letter and its id.
class TMenu {
public:
    explicit TMenu(TCloudDb &db);

    qint64 addType(const QString &shop, const TDishType &type);
    qint64 addDish(const QString &shop, const TDish &dish);
    qint64 addRoom(const QString &shop, const TRoom &room);
    // Inserts or replaces the printer of that name.
    void savePrinter(const QString &shop, const TPrinter &printer);
    // Rooms first..last named number + suffix; names the shop has already are skipped. Returns how many
    // were added.
    int addNumberedRooms(const QString &shop, int first, int last, const QString &suffix, int roomType);

    QJsonArray typeRows(const QString &shop);
    // Dish rows; image is the picture's address under imageBase ("http://host:port").
    QJsonArray dishRows(const QString &shop, const QString &imageBase);
    QJsonArray roomRows(const QString &shop);
    QJsonArray printerRows(const QString &shop);

    std::optional<TDish> dish(const QString &shop, qint64 id);
    std::optional<TRoom> room(const QString &shop, const QString &roomName);
    QList<qint64> dishIds(const QString &shop);
    QStringList roomNames(const QString &shop);

private:
    TCloudDb &db_;
};

// Address of the picture of a dish, as served under /img/.
QString DishImageUrl(const QString &imageBase, qint64 dishId);
