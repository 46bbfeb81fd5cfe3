/*
 * Seeds a fixed demo shop and generates random companion-app orders for it. SeedDemoShop adds the
 * owner and a waiter account, the types from kTypes, the dishes from kDishes converted by
 * MenuDish, the rooms from SeedRooms and three network printers; dish print targets name two of
 * those printers or the no-ticket value. RandomAppOrder reads rooms and dishes back from the menu
 * and builds a JSON order of one to five lines, with random portions within each dish's range,
 * occasional taste wishes and an occasional serving note.
 */
#include "DemoShop.h"

#include <QJsonArray>

namespace {

// One row of the built-in menu; units and prices line up by index.
struct TDemoDish {
    qint64 id;
    qint64 typeNo;
    const char *name;
    const char *py;
    // Up to three portions: unit and price in yuan; an empty unit ends the list.
    const char *units[3];
    int prices[3];
    // Only dishes with this set can get a taste wish in RandomAppOrder.
    bool cookWay;
};

// The same constants name the printers saved by SeedDemoShop, so each dish print target matches a
// saved printer or is the no-ticket value.
const char *const kKitchenHot = "厨房打印机01";
const char *const kKitchenCold = "厨房打印机02";
const char *const kNoTicket = "不打印";

const TDishType kTypes[] = {
    {1, QStringLiteral("凉菜"), 1, QStringLiteral("开胃凉菜")},
    {2, QStringLiteral("热菜"), 2, QStringLiteral("招牌川菜")},
    {3, QStringLiteral("汤羹"), 3, QString()},
    {4, QStringLiteral("主食"), 4, QString()},
    {5, QStringLiteral("甜点"), 5, QString()},
    {6, QStringLiteral("酒水"), 6, QStringLiteral("饮料酒水")},
};

// Dish ids run 1001 to 1041; KitchenOf treats 1039 apart from the other drinks.
const TDemoDish kDishes[] = {
    {1001, 1, "拍黄瓜", "pjhg", {"例"}, {12}, false},
    {1002, 1, "凉拌木耳", "lbme", {"例"}, {16}, false},
    {1003, 1, "夫妻肺片", "fqfp", {"小份", "大份"}, {28, 42}, false},
    {1004, 1, "口水鸡", "ksj", {"半只", "整只"}, {38, 68}, true},
    {1005, 1, "皮蛋豆腐", "pddf", {"例"}, {14}, false},
    {1006, 1, "蒜泥白肉", "snbr", {"例"}, {28}, false},
    {1007, 2, "宫保鸡丁", "gbjd", {"份"}, {32}, true},
    {1008, 2, "鱼香肉丝", "yxrs", {"份"}, {28}, true},
    {1009, 2, "麻婆豆腐", "mpdf", {"份"}, {22}, true},
    {1010, 2, "回锅肉", "hgr", {"份"}, {36}, true},
    {1011, 2, "水煮牛肉", "szny", {"小份", "中份", "大份"}, {48, 58, 78}, true},
    {1012, 2, "干煸四季豆", "gbsjd", {"份"}, {26}, true},
    {1013, 2, "糖醋排骨", "tcpg", {"份"}, {48}, false},
    {1014, 2, "辣子鸡", "lzj", {"小份", "大份"}, {52, 78}, true},
    {1015, 2, "酸菜鱼", "scy", {"小份", "大份"}, {58, 88}, true},
    {1016, 2, "清炒时蔬", "qcss", {"份"}, {18}, false},
    {1017, 2, "红烧肉", "hsr", {"份"}, {46}, false},
    {1018, 2, "毛血旺", "mxw", {"份"}, {56}, true},
    {1019, 2, "蒜蓉西兰花", "srxlh", {"份"}, {22}, false},
    {1020, 2, "孜然羊肉", "zryr", {"份"}, {58}, true},
    {1021, 2, "啤酒鸭", "pjy", {"半只", "整只"}, {68, 118}, true},
    {1022, 2, "农家小炒肉", "njxcr", {"份"}, {38}, true},
    {1023, 3, "番茄蛋汤", "fqdt", {"例", "大碗"}, {16, 26}, false},
    {1024, 3, "酸辣汤", "slt", {"例"}, {18}, true},
    {1025, 3, "老鸭汤", "lyt", {"小锅", "中锅", "大锅"}, {58, 78, 98}, false},
    {1026, 3, "玉米排骨汤", "ympgt", {"例"}, {42}, false},
    {1027, 4, "米饭", "mf", {"碗"}, {2}, false},
    {1028, 4, "蛋炒饭", "dcf", {"份"}, {15}, false},
    {1029, 4, "担担面", "ddm", {"小碗", "大碗"}, {16, 20}, true},
    {1030, 4, "手工水饺", "sgsj", {"12个", "24个"}, {22, 38}, false},
    {1031, 4, "葱油饼", "cyb", {"份"}, {12}, false},
    {1032, 4, "扬州炒饭", "yzcf", {"份"}, {22}, false},
    {1033, 5, "红糖糍粑", "htcb", {"份"}, {18}, false},
    {1034, 5, "冰粉", "bf", {"碗"}, {10}, false},
    {1035, 5, "芒果布丁", "mgbd", {"份"}, {16}, false},
    {1036, 5, "杨枝甘露", "yzgl", {"杯"}, {22}, false},
    {1037, 6, "青岛啤酒", "qdpj", {"瓶"}, {8}, false},
    {1038, 6, "可口可乐", "kkkl", {"罐"}, {5}, false},
    {1039, 6, "鲜榨橙汁", "xzcz", {"杯", "扎"}, {18, 48}, false},
    {1040, 6, "王老吉", "wlj", {"罐"}, {6}, false},
    {1041, 6, "矿泉水", "kqs", {"瓶"}, {3}, false},
};

// Drinks out of the bottle need no kitchen ticket; fresh juice does.
QString KitchenOf(const TDemoDish &dish) {
    // Hot dishes and soups (types 2 and 3) go to the hot printer; drinks (type 6) print nowhere
    // except 1039, which goes to the cold printer; every other type goes to the cold printer.
    switch (dish.typeNo) {
    case 2:
    case 3:
        return QString::fromUtf8(kKitchenHot);
    case 6:
        return QString::fromUtf8(dish.id == 1039 ? kKitchenCold : kNoTicket);
    default:
        return QString::fromUtf8(kKitchenCold);
    }
}

TDish MenuDish(const TDemoDish &demo) {
    TDish dish;
    dish.id = demo.id;
    dish.foodName = QString::fromUtf8(demo.name);
    dish.py = QString::fromLatin1(demo.py);
    dish.typeNo = demo.typeNo;
    // Unset entries of the aggregate are null, so a one-unit dish stops after i = 0; volume ends
    // as the last filled index, 2 for three portions.
    for (int i = 0; i < 3 && demo.units[i]; ++i) {
        dish.units[i] = QString::fromUtf8(demo.units[i]);
        // Whole yuan become hundredths: 12 becomes 1200.
        dish.prices[i] = qint64(demo.prices[i]) * 100;
        dish.volume = i;
    }
    dish.print = KitchenOf(demo);
    // The cook follows the type: one for hot dishes and soups, none for drinks, another for the
    // rest.
    dish.cooker = demo.typeNo == 2 || demo.typeNo == 3 ? QStringLiteral("张师傅")
                  : demo.typeNo == 6                   ? QString()
                                                       : QStringLiteral("李师傅");
    dish.memo = dish.foodName + QStringLiteral("，本店招牌");
    dish.cookWay = demo.cookWay;
    return dish;
}

void SeedRooms(TMenu &menu) {
    const QString billPrinter = QStringLiteral("订单打印机");
    qint64 id = 0;
    // Ids run 1 to 30 across hall tables A01..A12, eight named rooms and terrace tables T01..T10;
    // arg(i, 2, 10, '0') pads, so 3 becomes A03.
    for (int i = 1; i <= 12; ++i) {
        menu.addRoom(kDemoShop, {++id, QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0')), 0, billPrinter,
                                 QStringLiteral("一楼大厅"), i, QStringLiteral("4人")});
    }
    const char *const rooms[] = {"牡丹厅", "芙蓉厅", "兰花厅", "梅花厅", "竹韵厅", "菊香厅", "荷花厅", "桂花厅"};
    for (int i = 0; i < 8; ++i) {
        menu.addRoom(kDemoShop, {++id, QString::fromUtf8(rooms[i]), 1, billPrinter, QStringLiteral("二楼包间"), 20 + i,
                                 i < 4 ? QStringLiteral("12人") : QStringLiteral("8人")});
    }
    for (int i = 1; i <= 10; ++i) {
        menu.addRoom(kDemoShop, {++id, QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0')), 0, billPrinter,
                                 QStringLiteral("露台"), 40 + i, QStringLiteral("2人")});
    }
}

} // namespace

bool SeedDemoShop(TCloudState &state, const QString &password) {
    // A kept database that already has the shop is left alone, so a restart adds no duplicate
    // rows.
    if (state.accounts.hasShop(kDemoShop))
        return false;
    TShopInfo shop;
    shop.admin = kDemoShop;
    shop.nickname = QStringLiteral("青禾川菜馆");
    shop.tel = QStringLiteral("0571-88886666");
    shop.address = QStringLiteral("杭州市西湖区文三路88号");
    shop.memo = QStringLiteral("演示店铺");
    state.accounts.addShop(shop, QStringLiteral("王店长"), password);
    state.accounts.addAccount(kDemoShop, QStringLiteral("8002"), QStringLiteral("服务员小李"), QString());
    for (const TDishType &type : kTypes)
        state.menu.addType(kDemoShop, type);
    for (const TDemoDish &dish : kDishes)
        state.menu.addDish(kDemoShop, MenuDish(dish));
    SeedRooms(state.menu);
    const QString network = QStringLiteral("网络模式");
    state.menu.savePrinter(kDemoShop, {QStringLiteral("订单打印机"), QStringLiteral("127.0.0.1:9101"), network,
                                       QStringLiteral("80MM"), QStringLiteral("佳博")});
    state.menu.savePrinter(kDemoShop, {QString::fromUtf8(kKitchenHot), QStringLiteral("127.0.0.1:9102"), network,
                                       QStringLiteral("80MM"), QStringLiteral("芯烨")});
    state.menu.savePrinter(kDemoShop, {QString::fromUtf8(kKitchenCold), QStringLiteral("127.0.0.1:9103"), network,
                                       QStringLiteral("56MM"), QStringLiteral("佳博")});
    return true;
}

QJsonObject RandomAppOrder(TCloudState &state, const QString &shop, std::mt19937 &random) {
    static const char *const wishes[] = {"加辣", "微辣", "酸辣", "加咸", "加甜", "少油", "不要香菜"};
    // pick(n) is uniform over 0..n-1; n must be at least 1, which the callers below ensure by
    // checking for empty lists or adding 1.
    const auto pick = [&random](auto size) { return std::uniform_int_distribution<int>(0, int(size) - 1)(random); };
    const QStringList tables = state.menu.roomNames(shop);
    const QList<qint64> dishIds = state.menu.dishIds(shop);
    QJsonArray dishes;
    // One to five lines, each picking a dish independently, so a dish may repeat.
    const int count = 1 + pick(5);
    for (int i = 0; i < count && !dishIds.isEmpty(); ++i) {
        const auto dish = state.menu.dish(shop, dishIds[pick(dishIds.size())]);
        // qty is 2 with chance 1/4, else 1; portion is 1-based up to volume + 1, so a
        // three-portion dish gives 1 to 3.
        QJsonObject line{{QStringLiteral("foodno"), dish->id},
                         {QStringLiteral("qty"), 1 + (pick(4) == 0 ? 1 : 0)},
                         {QStringLiteral("portion"), 1 + pick(dish->volume + 1)}};
        // A dish that takes wishes gets one of the seven with chance 1/3.
        if (dish->cookWay && pick(3) == 0)
            line.insert(QStringLiteral("wish"), QString::fromUtf8(wishes[pick(std::size(wishes))]));
        dishes.append(line);
    }
    // serving is empty for 0..6 (70%), a call-up note for 7..8 (20%), and for 9 a time 30 minutes
    // past the shop clock as HH:mm.
    const int serving = pick(10);
    return {{QStringLiteral("shop"), shop},
            {QStringLiteral("table"), tables.isEmpty() ? QString() : tables[pick(tables.size())]},
            {QStringLiteral("serving"), serving < 7   ? QString()
                                        : serving < 9 ? QStringLiteral("叫上")
                                                      : state.clock().addSecs(1800).toString(QStringLiteral("HH:mm"))},
            {QStringLiteral("dishes"), dishes}};
}
