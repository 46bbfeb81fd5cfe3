/*
 * Reads the shop's dish types from t_type and its dishes from t_book. Every dish query goes
 * through Dishes, which turns each row into a TDish with DishFromRow. The first portion is
 * unit/price, followed by unit2/price2 onwards for as many extra portions as the row's volume
 * gives.
 */
#include "DishModel.h"

#include "dmPub.h"

#include <QSqlRecord>

namespace {

TCurrency Money(const QVariant &value) {
    return TCurrency::FromDouble(value.toDouble());
}

TDish DishFromRow(const QSqlQuery &row) {
    TDish dish;
    const QSqlRecord r = row.record();
    // Fields are read by column name, because the dish queries select every column.
    auto text = [&](const char *name) { return r.value(QLatin1String(name)).toString(); };
    dish.sid = r.value(QStringLiteral("SID")).toLongLong();
    dish.foodname = text("foodname");
    dish.py = text("py");
    dish.typeno = r.value(QStringLiteral("typeno")).toLongLong();
    dish.image = text("image");
    dish.imageURL = text("imageURL");
    dish.cookway = r.value(QStringLiteral("cookway")).toInt() != 0;
    dish.discount = r.value(QStringLiteral("discount")).toInt();
    dish.cooker = text("cooker");
    dish.print = text("print");
    // The first portion is always added, so portions is never empty.
    dish.portions.append({text("unit"), Money(r.value(QStringLiteral("price")))});
    // Volume is clamped to 0..4: volume 2 runs k = 2 and 3 and adds unit2/price2 and unit3/price3,
    // making 3 portions; volume 9 counts as 4.
    const int volume = qBound(0, r.value(QStringLiteral("volume")).toInt(), 4);
    for (int k = 2; k <= volume + 1; ++k)
        dish.portions.append(
            {r.value(QStringLiteral("unit%1").arg(k)).toString(), Money(r.value(QStringLiteral("price%1").arg(k)))});
    return dish;
}

QList<TDish> Dishes(const QString &sql, const QVariantMap &params) {
    QList<TDish> dishes;
    QSqlQuery query = DmConn().Exec(sql, params);
    while (query.next())
        dishes.append(DishFromRow(query));
    return dishes;
}

} // namespace

QString TDish::pictureFile() const {
    // "." means no picture, and so does empty text; any other name is trimmed.
    return image == QLatin1String(".") ? QString() : image.trimmed();
}

QList<TDishType> LoadDishTypes(const QString &shop) {
    QList<TDishType> types;
    QSqlQuery query = DmConn().Exec(
        QStringLiteral("select SID, typename from t_type where userno=:userno order by sortno asc, id asc"),
        {{QStringLiteral("userno"), shop}});
    while (query.next())
        types.append({query.value(0).toLongLong(), query.value(1).toString()});
    return types;
}

QList<TDish> LoadDishes(const QString &shop, qint64 typeNo) {
    if (typeNo == 0)
        return Dishes(QStringLiteral("select * from t_book where userno=:userno order by id"),
                      {{QStringLiteral("userno"), shop}});
    return Dishes(QStringLiteral("select * from t_book where userno=:userno and typeno=:typeno order by id"),
                  {{QStringLiteral("userno"), shop}, {QStringLiteral("typeno"), typeNo}});
}

QList<TDish> SearchDishes(const QString &shop, const QString &text) {
    // The text is wrapped in % on both sides, and the same pattern is matched against the name and
    // the phonetic abbreviation.
    return Dishes(QStringLiteral("select * from t_book where userno=:userno and "
                                 "(foodname like :pattern or py like :pattern) order by id"),
                  {{QStringLiteral("userno"), shop}, {QStringLiteral("pattern"), QLatin1Char('%') + text + '%'}});
}
