/*
 * Implements the actions that the station calls on the cloud, and the envelope that carries their
 * answers. kActions maps each action name and endpoint to the exact list of query keys it takes,
 * three flags and a handler. FindAction picks the entry, and ReadActionKeys checks the keys and
 * decodes their values. The handler validates those values, finds the caller's shop, and works on
 * the accounts, menu, orders or release of TCloudState. Handlers report problems by throwing
 * TRefusal and return TAnswer through Done; TAnswer::toBytes then wraps ok, msg and data into a
 * success/msg/data JSON object.
 */
#include "CloudActions.h"

#include "Installer.h"

#include "JsonRows.h"
#include "TextCoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cmath>

// One message for every account that is unknown or belongs to another shop, so the answer does not
// tell which check failed.
const QString kBadSignature = QStringLiteral("签名错误");

namespace {

const QString kPrintApp = QStringLiteral("print");
// synprinter accepts only these five model names and these two page sizes.
const QStringList kPrinterModels = {QStringLiteral("网络模式"), QStringLiteral("驱动模式"), QStringLiteral("并口模式"),
                                    QStringLiteral("串口模式"), QStringLiteral("USB模式")};
const QStringList kPageSizes = {QStringLiteral("56MM"), QStringLiteral("80MM")};
// setbatchroom limits: at most this many rooms per call, numbered no higher than
// kHighestRoomNumber.
constexpr int kMostRoomsAtOnce = 200;
constexpr int kHighestRoomNumber = 99999;

QString BadValue(const QString &key) {
    return QStringLiteral("参数错误：") + key;
}

// The shop of the request's account uno; every account named by the given values must belong to it too.
QString ShopOfCaller(TCloudState &state, const QString &uno, const QStringList &accounts) {
    // The caller's account uno, taken from the call frame, decides the shop, and each named
    // account must map to that same shop.
    const auto shop = state.accounts.shopOf(uno);
    if (!shop)
        throw TRefusal(kBadSignature);
    for (const QString &account : accounts) {
        // An empty or unknown account gives an empty optional, which never equals the caller's
        // shop and is refused; an empty list checks only the caller.
        if (state.accounts.shopOf(account) != shop)
            throw TRefusal(kBadSignature);
    }
    return *shop;
}

QString ShopOf(TCloudState &state, const TActionCall &call, std::initializer_list<const char *> keys) {
    QStringList accounts;
    // Keys missing from the values come out as empty strings and are therefore refused by
    // ShopOfCaller.
    for (const char *key : keys)
        accounts << call.values.value(QLatin1String(key));
    return ShopOfCaller(state, call.frame.uno, accounts);
}

qint64 WholeValue(const TActionCall &call, const char *key) {
    bool ok = false;
    const qint64 value = call.values.value(QLatin1String(key)).toLongLong(&ok);
    // Only non-negative whole numbers pass: "12" is accepted, while "-1", "1.5" and "" are
    // refused.
    if (!ok || value < 0)
        throw TRefusal(BadValue(QLatin1String(key)));
    return value;
}

// data defaults to an empty object and msg to the plain success message.
TAnswer Done(const QString &shop, QJsonValue data = QJsonObject(), const QString &msg = QStringLiteral("成功")) {
    TAnswer answer;
    answer.shop = shop;
    answer.data = std::move(data);
    answer.msg = msg;
    return answer;
}

// --- login and account ---

TAnswer LogIn(TCloudState &state, const TActionCall &call) {
    const QString userNo = call.values.value(QStringLiteral("uid"));
    // An unknown account, an account without a stored hash and a wrong password all get the same
    // refusal.
    if (!state.accounts.checkPassword(userNo, call.values.value(QStringLiteral("upass"))))
        throw TRefusal(QStringLiteral("用户名或密码错误"));
    // A passed password check means the account row exists, so shopOf has a value here.
    return Done(state.accounts.shopOf(userNo).value_or(QString()), state.accounts.logIn(userNo),
                QStringLiteral("登录成功"));
}

TAnswer SetPass(TCloudState &state, const TActionCall &call) {
    // The uid must belong to the caller's shop, so one shop cannot change the password of another
    // shop's account.
    const QString shop = ShopOf(state, call, {"uid"});
    const QString userNo = call.values.value(QStringLiteral("uid"));
    // The old password must match before the new one, which must not be empty, replaces it under a
    // fresh salt.
    if (!state.accounts.checkPassword(userNo, call.values.value(QStringLiteral("pass"))))
        throw TRefusal(QStringLiteral("原密码错误"));
    const QString newPass = call.values.value(QStringLiteral("newpass"));
    if (newPass.isEmpty())
        throw TRefusal(QStringLiteral("新密码不能为空"));
    state.accounts.setPassword(userNo, newPass);
    return Done(shop, QJsonObject(), QStringLiteral("密码已修改"));
}

TAnswer LogOut(TCloudState &state, const TActionCall &call) {
    const QString shop = ShopOf(state, call, {"uid"});
    state.accounts.logOut(call.values.value(QStringLiteral("uid")));
    return Done(shop);
}

// --- master data ---

TAnswer SynType(TCloudState &state, const TActionCall &call) {
    // Each master-data handler only resolves the caller's shop and returns the menu's rows for it.
    const QString shop = ShopOf(state, call, {"uid"});
    return Done(shop, state.menu.typeRows(shop));
}

TAnswer SynBooks(TCloudState &state, const TActionCall &call) {
    const QString shop = ShopOf(state, call, {"uid"});
    return Done(shop, state.menu.dishRows(shop, call.baseUrl));
}

TAnswer GetRoom(TCloudState &state, const TActionCall &call) {
    const QString shop = ShopOf(state, call, {"uid"});
    return Done(shop, state.menu.roomRows(shop));
}

TAnswer GetPrinter(TCloudState &state, const TActionCall &call) {
    const QString shop = ShopOf(state, call, {"uid"});
    return Done(shop, state.menu.printerRows(shop));
}

TAnswer SetBatchRoom(TCloudState &state, const TActionCall &call) {
    const QString shop = ShopOf(state, call, {"uid"});
    // Both ends must be non-negative whole numbers.
    const qint64 first = WholeValue(call, "sno");
    const qint64 last = WholeValue(call, "eno");
    const QString type = call.values.value(QStringLiteral("type"));
    if (type != QLatin1String("0") && type != QLatin1String("1"))
        throw TRefusal(BadValue(QStringLiteral("type")));
    // A refusal for either end reports the key eno.
    if (first > kHighestRoomNumber || last > kHighestRoomNumber)
        throw TRefusal(BadValue(QStringLiteral("eno")));
    // The span is limited, not the count: sno 1 with eno 200 is a span of 199 and passes, while
    // eno 201 is refused.
    if (last - first >= kMostRoomsAtOnce)
        throw TRefusal(QStringLiteral("一次最多生成%1个房台").arg(kMostRoomsAtOnce));
    // After the checks above both ends fit in int; the answer reports how many rooms
    // addNumberedRooms added.
    const int added = state.menu.addNumberedRooms(shop, int(first), int(last), call.values.value(QStringLiteral("pix")),
                                                  type.toInt());
    return Done(shop, QJsonObject{{QStringLiteral("added"), added}}, QStringLiteral("已生成%1个房台").arg(added));
}

TAnswer SynPrinter(TCloudState &state, const TActionCall &call) {
    const QString shop = ShopOf(state, call, {"uid"});
    // The braces fill TPrinter's members in declaration order, so this order of keys must follow
    // the struct.
    const TPrinter printer{call.values.value(QStringLiteral("printname")), call.values.value(QStringLiteral("printer")),
                           call.values.value(QStringLiteral("model")), call.values.value(QStringLiteral("pagesize")),
                           call.values.value(QStringLiteral("brand"))};
    if (printer.printName.isEmpty())
        throw TRefusal(BadValue(QStringLiteral("printname")));
    if (!kPrinterModels.contains(printer.model))
        throw TRefusal(BadValue(QStringLiteral("model")));
    if (!kPageSizes.contains(printer.pageSize))
        throw TRefusal(BadValue(QStringLiteral("pagesize")));
    state.menu.savePrinter(shop, printer);
    return Done(shop);
}

// --- order sync ---

TAnswer GetOrders(TCloudState &state, const TActionCall &call) {
    const QString shop = ShopOf(state, call, {"uid"});
    // getorders, getorderbody and synpaylog each hand back one of the three kinds of rows that
    // setsyntag confirms by id.
    return Done(shop, state.orders.takeHeads(shop));
}

TAnswer GetOrderBody(TCloudState &state, const TActionCall &call) {
    const QString shop = ShopOf(state, call, {"uid"});
    return Done(shop, state.orders.takeDishes(shop, WholeValue(call, "maxid")));
}

TAnswer SynPayLog(TCloudState &state, const TActionCall &call) {
    const QString shop = ShopOf(state, call, {"uid"});
    return Done(shop, state.orders.takePayments(shop, WholeValue(call, "maxid")));
}

TAnswer SetSynTag(TCloudState &state, const TActionCall &call) {
    const QString shop = ShopOf(state, call, {"uid"});
    const QString kind = call.values.value(QStringLiteral("h"));
    // The letter picks the kind: H for heads, B for dishes, L for payments; any other value throws
    // from inside the conditional expression.
    const TSyncKind syncKind = kind == QLatin1String("H")   ? TSyncKind::Heads
                               : kind == QLatin1String("B") ? TSyncKind::Dishes
                               : kind == QLatin1String("L") ? TSyncKind::Payments
                                                            : throw TRefusal(BadValue(QStringLiteral("h")));
    QList<qint64> ids;
    // Empty pieces are skipped, so "5,,7" confirms ids 5 and 7 and an empty il confirms none; a
    // single piece that is not a number refuses the whole call.
    for (const QString &id : call.values.value(QStringLiteral("il")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        ids << id.toLongLong(&ok);
        if (!ok)
            throw TRefusal(BadValue(QStringLiteral("il")));
    }
    // The answer's count is the number that confirm returns.
    const int confirmed = state.orders.confirm(shop, syncKind, ids);
    return Done(shop, QJsonObject{{QStringLiteral("count"), confirmed}});
}

// --- orders ---

QString TextMember(const QJsonObject &object, const char *name, const QString &where) {
    // Every member of the order form must be a JSON string, numeric ones included; where is the
    // path prefix, so a bad price on the third line is reported as body[2].price.
    const QJsonValue value = object.value(QLatin1String(name));
    if (!value.isString())
        throw TRefusal(BadValue(where + QLatin1String(name)));
    return value.toString();
}

qint64 CentsMember(const QJsonObject &object, const char *name, const QString &where) {
    qint64 cents = 0;
    // The text goes through ParseCents, and a negative amount is refused.
    if (!ParseCents(TextMember(object, name, where), cents) || cents < 0)
        throw TRefusal(BadValue(where + QLatin1String(name)));
    return cents;
}

qint64 WholeMember(const QJsonObject &object, const char *name, const QString &where, qint64 least) {
    bool ok = false;
    // Parsed as a double, then required to be whole and at least least: "2" and "2.0" give 2,
    // "2.5" is refused, and with least 1 so is "0".
    const double value = TextMember(object, name, where).toDouble(&ok);
    if (!ok || value != std::floor(value) || value < double(least))
        throw TRefusal(BadValue(where + QLatin1String(name)));
    return qint64(value);
}

TOrderLine OrderFormLine(TCloudState &state, const QString &shop, const QJsonObject &line, const QString &where) {
    TOrderLine order;
    order.foodNo = WholeMember(line, "foodno", where, 1);
    const auto dish = state.menu.dish(shop, order.foodNo);
    if (!dish)
        throw TRefusal(QStringLiteral("菜品不存在：%1").arg(order.foodNo));
    // The till names a line dish + "/" + unit of the portion chosen; the cloud keeps the two apart, as in the orders
    // of the companion app, so that a bill shows the unit once.
    const QString named = TextMember(line, "foodname", where);
    // The split uses the last slash, so a name that itself contains a slash keeps it: "A/B/half"
    // gives dish "A/B" and unit "half".
    const qsizetype slash = named.lastIndexOf(QLatin1Char('/'));
    order.foodName = slash < 0 ? named : named.left(slash);
    // Without a slash the line gets the dish's first unit.
    order.unit = slash < 0 ? dish->units[0] : named.mid(slash + 1);
    order.price = CentsMember(line, "price", where);
    // Only the first volume + 1 units are real portions, at most 5; for a dish with volume 1 the
    // search covers units 0 and 1.
    const auto portionsEnd = dish->units.begin() + std::clamp(dish->volume, 0, 4) + 1;
    const auto portion = std::find(dish->units.begin(), portionsEnd, order.unit);
    // The cost price is the menu price of the named portion, or the line's own price when the unit
    // matches none of them.
    order.costPrice = portion != portionsEnd ? dish->prices[portion - dish->units.begin()] : order.price;
    order.qty = double(WholeMember(line, "qty", where, 1));
    order.discount = int(WholeMember(line, "discount", where, 0));
    order.image = TextMember(line, "image", where);
    order.hobby = TextMember(line, "hobby", where);
    order.print = TextMember(line, "print", where);
    order.cooker = TextMember(line, "cooker", where);
    return order;
}

TAnswer SetOrder(TCloudState &state, const TActionCall &call) {
    // head and body are read before the shape check, because a document that is not an object
    // simply gives an empty head.
    const QJsonDocument form = QJsonDocument::fromJson(DecodeOrderForm(call.body).toUtf8());
    const QJsonObject head = form.object().value(QStringLiteral("head")).toObject();
    const QJsonArray lines = form.object().value(QStringLiteral("body")).toArray();
    if (!form.isObject() || head.isEmpty())
        throw TRefusal(BadValue(QStringLiteral("head")));
    if (lines.isEmpty())
        throw TRefusal(BadValue(QStringLiteral("body")));
    const QString headPart = QStringLiteral("head.");
    const QString admin = TextMember(head, "admin", headPart);
    TNewOrder order;
    order.userNo = TextMember(head, "userno", headPart);
    // Both the shop named in head.admin and the waiter head.userno must belong to the caller's
    // shop.
    order.shop = ShopOfCaller(state, call.frame.uno, {admin, order.userNo});
    order.table = TextMember(head, "tablenum", headPart);
    if (!state.menu.room(order.shop, order.table))
        throw TRefusal(QStringLiteral("台号不存在：") + order.table);
    order.userName = TextMember(head, "username", headPart);
    order.print = TextMember(head, "print", headPart);
    qint64 linesAmount = 0;
    qint64 linesQty = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString where = QStringLiteral("body[%1].").arg(i);
        const QJsonObject line = lines[i].toObject();
        // Every line names the same shop and waiter as the head.
        if (TextMember(line, "admin", where) != admin)
            throw TRefusal(BadValue(where + QStringLiteral("admin")));
        if (TextMember(line, "userno", where) != order.userNo)
            throw TRefusal(BadValue(where + QStringLiteral("userno")));
        order.lines << OrderFormLine(state, order.shop, line, where);
        // price is in cents and qty is whole, so each line adds price times qty, rounded; 1250
        // cents times 2 adds 2500.
        linesAmount += std::llround(double(order.lines.last().price) * order.lines.last().qty);
        linesQty += qint64(order.lines.last().qty);
    }
    // The head's amount may differ from the lines' sum by one cent: for lines of 2500 and 800,
    // head amounts from 3299 to 3301 cents pass.
    if (std::llabs(CentsMember(head, "amount", headPart) - linesAmount) > 1)
        throw TRefusal(QStringLiteral("合计金额与菜品不符"));
    // The head's qty must equal the sum of the line quantities exactly.
    if (WholeMember(head, "qty", headPart, 0) != linesQty)
        throw TRefusal(QStringLiteral("合计数量与菜品不符"));
    WholeMember(head, "discount", headPart, 0); // present and a whole number, though a new bill always gets 100
    // Nothing is placed until every line and both totals have passed.
    const TPlacedOrder placed = state.orders.place(order);
    return Done(order.shop,
                QJsonObject{{QStringLiteral("billno"), placed.billNo},
                            {QStringLiteral("orderno"), placed.orderNo},
                            {QStringLiteral("added"), placed.added ? 1 : 0}},
                QStringLiteral("提交成功"));
}

TAnswer SetPaid(TCloudState &state, const TActionCall &call) {
    // Both the admin and the uid of the payment must belong to the caller's shop.
    const QString shop = ShopOf(state, call, {"admin", "uid"});
    qint64 cents = 0;
    // paid must parse with ParseCents; sid, the cents, nno, paytype and uid go to pay, and the
    // payment id it returns is sent back.
    if (!ParseCents(call.values.value(QStringLiteral("paid")), cents))
        throw TRefusal(BadValue(QStringLiteral("paid")));
    const qint64 payment = state.orders.pay(
        shop, call.values.value(QStringLiteral("sid")), cents, call.values.value(QStringLiteral("nno")),
        call.values.value(QStringLiteral("paytype")), call.values.value(QStringLiteral("uid")));
    return Done(shop, QJsonObject{{QStringLiteral("id"), payment}}, QStringLiteral("收款成功"));
}

TAnswer DelDetails(TCloudState &state, const TActionCall &call) {
    const QString shop = ShopOf(state, call, {"admin"});
    // sid must be a non-negative whole number; billno is passed on as sent.
    state.orders.deleteDish(shop, WholeValue(call, "sid"), call.values.value(QStringLiteral("billno")));
    return Done(shop, QJsonObject(), QStringLiteral("删除成功"));
}

// The seating time as "yyyy-MM-dd HH:mm:ss" when it is written in one of the usual forms, else as sent.
QString SeatingTime(const QString &entry) {
    // The formats are tried in order on the trimmed entry, and the first one that gives a valid
    // time is used.
    static const char *const formats[] = {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy/M/d H:mm:ss",
                                          "yyyy/M/d H:mm",       "yyyy-M-d H:mm:ss", "yyyy-MM-ddTHH:mm:ss"};
    for (const char *format : formats) {
        const QDateTime when = QDateTime::fromString(entry.trimmed(), QLatin1String(format));
        if (when.isValid())
            return TimeText(when);
    }
    // An entry that no format understands is kept untouched, spaces included.
    return entry;
}

TAnswer SetBookOrder(TCloudState &state, const TActionCall &call) {
    // The checks run in this order: both accounts in the caller's shop, the table exists, then
    // phone and entry are not blank.
    const QString shop = ShopOf(state, call, {"admin", "uid"});
    const QString table = call.values.value(QStringLiteral("tab"));
    const auto room = state.menu.room(shop, table);
    if (!room)
        throw TRefusal(QStringLiteral("台号不存在：") + table);
    const QString phone = call.values.value(QStringLiteral("phone")).trimmed();
    if (phone.isEmpty())
        throw TRefusal(BadValue(QStringLiteral("phone")));
    const QString entry = call.values.value(QStringLiteral("entry"));
    if (entry.trimmed().isEmpty())
        throw TRefusal(BadValue(QStringLiteral("entry")));
    const QString userNo = call.values.value(QStringLiteral("uid"));
    // The waiter name comes from the uid account, and the print value from the booked room.
    const QString billNo =
        state.orders.book(shop, table, phone, SeatingTime(entry), userNo, state.accounts.userName(userNo), room->print);
    return Done(shop, QJsonObject{{QStringLiteral("billno"), billNo}}, QStringLiteral("预约成功"));
}

TAnswer CancelOrder(TCloudState &state, const TActionCall &call) {
    const QString shop = ShopOf(state, call, {"admin", "uid"});
    state.orders.cancel(shop, call.values.value(QStringLiteral("billno")));
    return Done(shop, QJsonObject(), QStringLiteral("取消成功"));
}

TAnswer SetFinish(TCloudState &state, const TActionCall &call) {
    const QString shop = ShopOf(state, call, {"uid"});
    // The answer's count is the number that finish returns for the bill.
    const int released = state.orders.finish(shop, call.values.value(QStringLiteral("billno")));
    return Done(shop, QJsonObject{{QStringLiteral("count"), released}});
}

TAnswer SetPrintTag(TCloudState &state, const TActionCall &call) {
    // No account keys go with this call, so only the caller is checked.
    const QString shop = ShopOf(state, call, {});
    // Only printed=1 is accepted.
    if (call.values.value(QStringLiteral("printed")) != QLatin1String("1"))
        throw TRefusal(BadValue(QStringLiteral("printed")));
    state.orders.markPrinted(shop, call.values.value(QStringLiteral("sid")), call.values.value(QStringLiteral("type")));
    return Done(shop);
}

TAnswer GetRoomStatus(TCloudState &state, const TActionCall &call) {
    const QString shop = ShopOf(state, call, {"uid"});
    return Done(shop, state.orders.roomStatus(shop));
}

TAnswer Version(TCloudState &state, const TActionCall &call) {
    const QString shop = ShopOf(state, call, {"uid"});
    // Only the print app is answered; any other app value is refused.
    if (call.values.value(QStringLiteral("app")) != kPrintApp)
        throw TRefusal(BadValue(QStringLiteral("app")));
    // The download address joins the request's base URL with the release version, and sha256 is
    // computed on each call over the installer file built from that version and its notes.
    return Done(shop, QJsonObject{{QStringLiteral("version"), state.release.version},
                                  {QStringLiteral("url"),
                                   call.baseUrl + QStringLiteral("/download/DUKAPO-%1.run").arg(state.release.version)},
                                  {QStringLiteral("remark"), state.release.notes},
                                  {QStringLiteral("sha256"),
                                   Sha256Hex(InstallerFile(state.release.version, state.release.notes))}});
}

using enum TEndpoint;

// Each entry lists its query keys in the exact order they must arrive, because ReadActionKeys
// compares the lists as a whole; setorder takes no keys and reads its form from the request body.
const TAction kActions[] = {
    {"syn", Login, {"uid", "upass"}, false, false, false, LogIn},
    {"syntype", Sync, {"uid"}, false, false, false, SynType},
    {"synbooks", Sync, {"uid"}, false, false, false, SynBooks},
    {"getroom", Sync, {"uid"}, false, false, false, GetRoom},
    {"getprinter", Sync, {"uid"}, false, false, false, GetPrinter},
    {"getorders", Sync, {"uid"}, false, false, false, GetOrders},
    {"getorderbody", Sync, {"uid", "maxid"}, false, false, false, GetOrderBody},
    {"synpaylog", Sync, {"uid", "maxid"}, false, false, false, SynPayLog},
    {"setsyntag", Sync, {"uid", "h", "il"}, false, false, false, SetSynTag},
    {"setprinttag", Sync, {"sid", "printed", "type"}, false, false, false, SetPrintTag},
    {"setfinish", Sync, {"billno", "uid"}, false, false, false, SetFinish},
    {"setorder", Sync, {}, true, false, false, SetOrder},
    {"setpaid", Sync, {"uid", "sid", "paid", "nno", "paytype", "admin"}, false, false, false, SetPaid},
    {"deldetails", Sync, {"sid", "billno", "admin"}, false, false, false, DelDetails},
    {"setbookorder", Sync, {"admin", "uid", "tab", "phone", "entry"}, false, false, true, SetBookOrder},
    {"cancelorder", Sync, {"admin", "uid", "billno"}, false, false, false, CancelOrder},
    {"setbatchroom", Sync, {"uid", "sno", "eno", "pix", "type"}, false, false, true, SetBatchRoom},
    {"setpass", Sync, {"uid", "pass", "newpass"}, false, false, false, SetPass},
    {"synprinter", Sync, {"uid", "printname", "model", "printer", "pagesize", "brand"}, false, true, false, SynPrinter},
    {"getroomstatus", Sync, {"uid"}, false, false, false, GetRoomStatus},
    {"version", Sync, {"app", "uid"}, false, false, false, Version},
    {"logout", Sync, {"uid"}, false, false, false, LogOut},
};

} // namespace

// A refused answer has no shop and no data, and toBytes then writes success "0".
TAnswer TAnswer::refused(const QString &message) {
    TAnswer answer;
    answer.ok = false;
    answer.msg = message;
    return answer;
}

QByteArray TAnswer::toBytes() const {
    // success is the string "1" or "0", not a JSON boolean.
    QJsonObject envelope{{QStringLiteral("success"), ok ? QStringLiteral("1") : QStringLiteral("0")},
                         {QStringLiteral("msg"), msg}};
    // data goes out only with a successful answer.
    if (ok)
        envelope.insert(QStringLiteral("data"), data);
    const QByteArray json = QJsonDocument(envelope).toJson(QJsonDocument::Compact);
    // When percentEncoded is set, the non-ASCII characters of the JSON text are percent-encoded.
    return percentEncoded ? PercentEncodeNonAscii(QString::fromUtf8(json)) : json;
}

int TAnswer::rows() const {
    // -1 means data is not an array, as with answers that carry an object.
    return data.isArray() ? int(data.toArray().size()) : -1;
}

const TAction *FindAction(const QString &name, TEndpoint endpoint) {
    // Both name and endpoint must match: syn is found only on the Login endpoint, and every other
    // action only on Sync.
    for (const TAction &action : kActions) {
        if (action.endpoint == endpoint && name == QLatin1String(action.name))
            return &action;
    }
    return nullptr;
}

QMap<QString, QString> ReadActionKeys(const TAction &action, const TQueryItems &params) {
    QStringList expected;
    for (const char *key : action.keys)
        expected << QString::fromLatin1(key);
    QStringList sent;
    for (const TQueryItem &item : params)
        sent << item.key;
    // The keys must match in number and order: for getorderbody "uid,maxid" passes, while
    // "maxid,uid", a missing key or an extra key is refused with both lists in the message.
    if (sent != expected)
        throw TRefusal(
            QStringLiteral("参数错误：%1 需要参数 %2，收到 %3")
                .arg(QLatin1String(action.name), expected.join(QLatin1Char(',')), sent.join(QLatin1Char(','))));
    QMap<QString, QString> values;
    // Each value is decoded by DecodeQueryValue, which reads plus as a space only when the
    // action's plusIsSpace is set.
    for (const TQueryItem &item : params)
        values.insert(item.key, DecodeQueryValue(item.raw, action.plusIsSpace));
    return values;
}
