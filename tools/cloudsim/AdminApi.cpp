/*
 * Carries out the admin requests that the tests and the demo send: placing an order as the
 * companion app would, dumping the order state, and adding shops and accounts. Each request is
 * checked step by step against the accounts and menu of TCloudState. The first failed check throws
 * TRefusal before anything is written, and only a fully built TNewOrder reaches
 * state.orders.place. A request without a shop member falls back to DefaultShop, the shop with the
 * lowest rowid.
 */
#include "AdminApi.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace {

QString Text(const QJsonObject &request, const char *name) {
    return request.value(QLatin1String(name)).toString();
}

QString ShopOfRequest(TCloudState &state, const QJsonObject &request) {
    // A shop member that is present is used as sent, even when empty, and an unknown value then
    // fails the hasShop check.
    const QString shop = request.contains(QLatin1String("shop")) ? Text(request, "shop") : DefaultShop(state);
    if (!state.accounts.hasShop(shop))
        throw TRefusal(QStringLiteral("店铺不存在：") + shop);
    return shop;
}

// The companion app's waiter: the first account of the shop besides its owner, else the owner.
QString DefaultWaiter(TCloudState &state, const QString &shop) {
    // Excluding userno equal to the shop skips the owner account, and the lowest rowid picks the
    // earliest waiter added.
    const QVariant waiter = state.db.value(
        QStringLiteral("SELECT userno FROM account WHERE shop=? AND userno<>? ORDER BY rowid LIMIT 1"), {shop, shop});
    return waiter.isValid() ? waiter.toString() : shop;
}

QString ServingTime(const QString &serving) {
    // Accepts an optional date prefix, then H:mm or HH:mm with optional seconds, for example
    // "18:30" or "9:05:00"; an empty value and 叫上 pass unchanged.
    static const QRegularExpression clock(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2} )?\\d{1,2}:\\d{2}(:\\d{2})?$"));
    if (serving.isEmpty() || serving == QStringLiteral("叫上") || clock.match(serving).hasMatch())
        return serving;
    throw TRefusal(QStringLiteral("上菜时间应为\"叫上\"或时间：") + serving);
}

TOrderLine AppLine(TCloudState &state, const QString &shop, const QJsonObject &wanted, const QString &imageBase) {
    const qint64 foodNo = wanted.value(QLatin1String("foodno")).toInteger();
    const auto dish = state.menu.dish(shop, foodNo);
    if (!dish)
        throw TRefusal(QStringLiteral("菜品不存在：%1").arg(foodNo));
    // A missing portion or qty counts as 1.
    const int portion = wanted.value(QLatin1String("portion")).toInt(1);
    // Valid portions run from 1 to volume + 1, capped at 5; a dish with volume 2 offers portions 1
    // to 3, and portion 4 is refused.
    if (portion < 1 || portion > dish->volume + 1 || portion > 5)
        throw TRefusal(QStringLiteral("%1 没有第%2种份量").arg(dish->foodName).arg(portion));
    const qint64 qty = wanted.value(QLatin1String("qty")).toInteger(1);
    if (qty < 1)
        throw TRefusal(QStringLiteral("数量必须为正整数"));
    TOrderLine line;
    line.foodNo = foodNo;
    line.foodName = dish->foodName;
    // Portion is 1-based while units and prices are indexed from 0, so portion 1 reads element 0.
    line.unit = dish->units[portion - 1];
    // An app line costs the menu price of its portion, so price and costPrice start equal.
    line.price = line.costPrice = dish->prices[portion - 1];
    line.qty = double(qty);
    line.hobby = Text(wanted, "wish");
    line.image = DishImageUrl(imageBase, foodNo);
    line.print = dish->print;
    line.cooker = dish->cooker;
    return line;
}

} // namespace

// The first shop by rowid, or an empty string when the query gives no value.
QString DefaultShop(TCloudState &state) {
    return state.db.value(QStringLiteral("SELECT admin FROM shop ORDER BY rowid LIMIT 1")).toString();
}

QJsonObject PlaceAppOrder(TCloudState &state, const QJsonObject &request, const QString &imageBase) {
    TNewOrder order;
    order.shop = ShopOfRequest(state, request);
    order.table = Text(request, "table");
    const auto room = state.menu.room(order.shop, order.table);
    if (!room)
        throw TRefusal(QStringLiteral("台号不存在：") + order.table);
    order.print = room->print;
    // Without a waiter member, the shop's first non-owner account is used, or the owner when the
    // shop has none.
    order.userNo =
        request.contains(QLatin1String("waiter")) ? Text(request, "waiter") : DefaultWaiter(state, order.shop);
    // An unknown account gives an empty optional, which never equals the shop, so it is refused
    // the same way as an account of another shop.
    if (state.accounts.shopOf(order.userNo) != order.shop)
        throw TRefusal(QStringLiteral("点菜员不是本店账号：") + order.userNo);
    order.userName = state.accounts.userName(order.userNo);
    order.serving = ServingTime(Text(request, "serving"));
    order.remark = Text(request, "remark");
    // Each dish is checked as it is converted, so one bad dish refuses the whole order and no line
    // is placed.
    for (const QJsonValue wanted : request.value(QLatin1String("dishes")).toArray())
        order.lines << AppLine(state, order.shop, wanted.toObject(), imageBase);
    if (order.lines.isEmpty())
        throw TRefusal(QStringLiteral("没有菜品"));
    const TPlacedOrder placed = state.orders.place(order);
    QJsonArray dishIds;
    for (const qint64 id : placed.dishIds)
        dishIds.append(id);
    return {{QStringLiteral("shop"), order.shop},      {QStringLiteral("table"), order.table},
            {QStringLiteral("billno"), placed.billNo}, {QStringLiteral("orderno"), placed.orderNo},
            {QStringLiteral("added"), placed.added},   {QStringLiteral("dishIds"), dishIds}};
}

QJsonObject OrderState(TCloudState &state, const QString &shop) {
    return state.orders.dump(shop);
}

QJsonObject AddAccount(TCloudState &state, const QJsonObject &request) {
    const QString shop = Text(request, "shop");
    const QString userNo = Text(request, "userno");
    if (shop.isEmpty() || userNo.isEmpty())
        throw TRefusal(QStringLiteral("需要 shop 和 userno"));
    // userno must be new across all shops, not only within the requested one.
    if (state.accounts.shopOf(userNo))
        throw TRefusal(QStringLiteral("账号已存在：") + userNo);
    if (state.accounts.hasShop(shop)) {
        state.accounts.addAccount(shop, userNo, Text(request, "username"), Text(request, "password"));
    } else {
        // The first account of a new shop becomes its owner, so its number must equal the shop
        // account; nickname is used only in this case.
        if (userNo != shop)
            throw TRefusal(QStringLiteral("新店铺的第一个账号应为店铺账号 ") + shop);
        TShopInfo info;
        info.admin = shop;
        info.nickname = Text(request, "nickname");
        state.accounts.addShop(info, Text(request, "username"), Text(request, "password"));
    }
    return {{QStringLiteral("shop"), shop}, {QStringLiteral("userno"), userNo}};
}
