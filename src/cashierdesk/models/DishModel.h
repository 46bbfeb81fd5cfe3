#pragma once

#include "TCurrency.h"

#include <QList>
#include <QString>

// One portion of a dish: its unit name and price.
struct TDishPortion {
    QString unit;
    TCurrency price;
};

// A dish of the shop's menu, as the ordering dialog shows and sells it.
struct TDish {
    qint64 sid = 0; // the dish number of orders
    QString foodname;
    QString py;
    qint64 typeno = 0;
    QString image;    // picture file under images/; "." or empty = none
    QString imageURL; // the picture's address in the cloud, carried into the order
    // Portion 1 is unit/price, then unit2/price2 ...: 1 + volume entries, at most 5.
    QList<TDishPortion> portions;
    bool cookway = false;
    int discount = 0;
    QString cooker;
    QString print; // kitchen printer name

    // Additional portions beside the first (the dish's volume, at most 4).
    int volume() const { return int(portions.size()) - 1; }
    // The dish asks for portion or preference before it goes into the basket.
    bool asksChoice() const { return cookway || volume() >= 1; }
    // Picture file name, or empty when the dish names none.
    QString pictureFile() const;
};

// A dish type tab.
struct TDishType {
    qint64 sid = 0;
    QString typeName;
};

// The shop's dish types in their display order.
QList<TDishType> LoadDishTypes(const QString &shop);
// The shop's dishes; typeNo 0 = all of them, otherwise the dishes of that type.
QList<TDish> LoadDishes(const QString &shop, qint64 typeNo);
// Dishes whose name or phonetic abbreviation contains the text.
QList<TDish> SearchDishes(const QString &shop, const QString &text);
