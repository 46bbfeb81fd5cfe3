/*
 * Keeps the orders of every shop in the cloud database: bill heads, dish rows and payments. place,
 * book, pay, deleteDish, cancel, finish and markPrinted check a bill's status and isok before they
 * change it, and most changes raise the row's rev. The take methods return each head or dish row
 * whose rev is above confirmed_rev and store that rev as sent_rev. confirm then copies sent_rev
 * into confirmed_rev, so a row changed after it was taken stays owed. Payments are owed by id and
 * a confirmed flag instead, and bill numbers come from a per-day counter in billseq.
 */
#include "OrderBook.h"

#include "JsonRows.h"

#include <QSqlQuery>

#include <cmath>
#include <vector>

namespace {

// Each entry pairs the name a row is returned under with the column it is read from (admin comes
// from shop), plus a kind for whole numbers, quantities and money.
const TMember kHeadMembers[] = {
    {"id", "id", TMemberKind::Whole},
    {"billno", "billno"},
    {"billdate", "billdate"},
    {"ordertime", "ordertime"},
    {"userno", "userno"},
    {"username", "username"},
    {"admin", "shop"},
    {"tablenum", "tablenum"},
    {"amount", "amount", TMemberKind::Money},
    {"qty", "qty", TMemberKind::Number},
    {"discount", "discount", TMemberKind::Whole},
    {"payway", "payway"},
    {"cardno", "cardno"},
    {"paid", "paid", TMemberKind::Money},
    {"dib", "dib", TMemberKind::Money},
    {"status", "status", TMemberKind::Whole},
    {"printed", "printed", TMemberKind::Whole},
    {"isok", "isok", TMemberKind::Whole},
    {"paydate", "paydate"},
    {"numberno", "numberno"},
    {"print", "print"},
    {"remark", "remark"},
};

// A dish row carries both its own order number and the bill it belongs to; the two differ for
// dishes added to a running bill.
const TMember kDishMembers[] = {
    {"id", "id", TMemberKind::Whole},
    {"orderno", "orderno"},
    {"billno", "billno"},
    {"tablenum", "tablenum"},
    {"billdate", "billdate"},
    {"foodno", "foodno", TMemberKind::Whole},
    {"foodname", "foodname"},
    {"unit", "unit"},
    {"admin", "shop"},
    {"price", "price", TMemberKind::Money},
    {"costprice", "costprice", TMemberKind::Money},
    {"qty", "qty", TMemberKind::Number},
    {"discount", "discount", TMemberKind::Whole},
    {"hobby", "hobby"},
    {"image", "image"},
    {"userno", "userno"},
    {"username", "username"},
    {"cooker", "cooker"},
    {"cookerno", "cookerno"},
    {"print", "print"},
    {"printed", "printed", TMemberKind::Whole},
    {"status", "status", TMemberKind::Whole},
    {"remark", "remark"},
};

// payway holds the 1-based position of the payment type in kPayTypes, as pay writes it.
const TMember kPaymentMembers[] = {
    {"id", "id", TMemberKind::Whole},
    {"billno", "billno"},
    {"userno", "userno"},
    {"admin", "shop"},
    {"billdate", "billdate"},
    {"paytype", "paytype"},
    {"payway", "payway", TMemberKind::Whole},
    {"payval", "payval", TMemberKind::Money},
    {"result_code", "result_code"},
};

// The current order of a room today: a running or paid order before a booking, the newest first. A booking
// belongs to the day of its seating time (when that is a date), any other order to the day it was made.
const TMember kRoomStatusMembers[] = {
    {"roomname", "r.roomname"},
    {"statu", "COALESCE(h.status, -1)", TMemberKind::Whole},
    {"roomtype", "r.roomtype", TMemberKind::Whole},
    {"billno", "COALESCE(h.billno, '')"},
    {"amount", "COALESCE(h.amount, 0)", TMemberKind::Money},
    {"print", "r.print"},
    {"area", "r.area"},
    {"remark", "r.remark"},
    {"username", "COALESCE(h.username, '')"},
};

// The ids of payment types, as the payment log's payway.
const char *const kPayTypes[] = {"casher", "cardpay", "alipay", "wechatpay", "netpay", "mumbercard"};

// The bill number that finish reads as every paid, unreleased bill of the shop rather than one
// bill.
const QString kAllPaidBills = QStringLiteral("0000000");

// Copies the fixed column list and appends extra columns, for dump's rows that show more than the
// take methods return.
std::vector<TMember> WithExtras(std::span<const TMember> members, std::initializer_list<TMember> extras) {
    std::vector<TMember> all(members.begin(), members.end());
    all.insert(all.end(), extras);
    return all;
}

} // namespace

TOrderBook::TOrderBook(TCloudDb &db, TCloudClock clock) : db_(db), clock_(std::move(clock)) {}

// The upsert makes the first number of a day 1 and raises the count by one on each later call. The
// result is the eight-digit day followed by the count padded to six digits, so the 42nd number of
// a day ends in 000042.
QString TOrderBook::nextBillNo(const QDateTime &now) {
    const QString day = now.toString(QStringLiteral("yyyyMMdd"));
    db_.run(QStringLiteral("INSERT INTO billseq(day,last) VALUES(?,1) ON CONFLICT(day) DO UPDATE SET last=last+1"),
            {day});
    const qint64 number = db_.value(QStringLiteral("SELECT last FROM billseq WHERE day=?"), {day}).toLongLong();
    return day + QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0'));
}

// Queries use billdate>= this text to select rows made on the clock's current day.
QString TOrderBook::startOfToday() const {
    return TimeText(QDateTime(clock_().date(), QTime(0, 0)));
}

TPlacedOrder TOrderBook::place(const TNewOrder &order) {
    const QDateTime now = clock_();
    qint64 amount = 0;
    double qty = 0;
    // Totals are in cents, and each line adds price times quantity rounded to the nearest cent.
    // For example, 333 cents at qty 2.5 gives 832.5, which llround makes 833; deleteDish subtracts
    // with the same rounding.
    for (const TOrderLine &line : order.lines) {
        amount += std::llround(double(line.price) * line.qty);
        qty += line.qty;
    }
    TPlacedOrder placed;
    // A new order number is drawn even when the dishes join a running bill; it then becomes the
    // dish rows' orderno, while billNo stays the running bill's.
    placed.orderNo = nextBillNo(now);
    // A running bill is the newest head of this table made today with status 0, or 1 after
    // printing, and not released. Paid (2), cancelled and booking (3 and above) heads lead to a
    // new bill.
    const QVariant running =
        db_.value(QStringLiteral("SELECT billno FROM head WHERE shop=? AND tablenum=? AND billdate>=?"
                                 " AND status IN (0,1) AND isok=0 ORDER BY id DESC LIMIT 1"),
                  {order.shop, order.table, startOfToday()});
    placed.added = running.isValid();
    placed.billNo = placed.added ? running.toString() : placed.orderNo;
    if (placed.added) {
        // Raising the totals also raises rev, so the changed head is owed to the station again.
        db_.run(QStringLiteral("UPDATE head SET amount=amount+?, qty=qty+?, rev=rev+1 WHERE billno=?"),
                {amount, qty, placed.billNo});
    } else {
        // A new head starts with discount 100, nothing paid, status 0, unprinted and not released;
        // ordertime takes the serving wish.
        db_.run(QStringLiteral("INSERT INTO head(shop,billno,billdate,ordertime,userno,username,tablenum,amount,qty,"
                               "discount,payway,cardno,paid,dib,status,printed,print,remark,isok,paydate,numberno)"
                               " VALUES(?,?,?,?,?,?,?,?,?,100,'','',0,0,0,0,?,?,0,'','')"),
                {order.shop, placed.billNo, TimeText(now), order.serving, order.userNo, order.userName, order.table,
                 amount, qty, order.print, order.remark});
    }
    // One dish row per line, with status 0 and unprinted. Its id is returned so the caller can
    // later name the dish to deleteDish or markPrinted.
    for (const TOrderLine &line : order.lines) {
        QSqlQuery insert = db_.run(
            QStringLiteral("INSERT INTO body(shop,orderno,billno,tablenum,billdate,foodno,foodname,unit,price,"
                           "costprice,qty,discount,hobby,image,userno,username,cooker,cookerno,print,printed,status,"
                           "remark) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,'',?,0,0,'')"),
            {order.shop, placed.orderNo, placed.billNo, order.table, TimeText(now), line.foodNo, line.foodName,
             line.unit, line.price, line.costPrice, line.qty, line.discount, line.hobby, line.image, order.userNo,
             order.userName, line.cooker, line.print});
        placed.dishIds << insert.lastInsertId().toLongLong();
    }
    return placed;
}

qint64 TOrderBook::pay(const QString &shop, const QString &billNo, qint64 cents, const QString &memberNo,
                       const QString &payType, const QString &userNo) {
    // The payment type must be one of kPayTypes; its position plus one goes to the log's payway,
    // so wechatpay is stored as 4.
    const auto payWay = std::find(std::begin(kPayTypes), std::end(kPayTypes), payType.toStdString());
    if (payWay == std::end(kPayTypes))
        throw TRefusal(QStringLiteral("支付方式错误"));
    // Zero cents is accepted and can settle a bill whose paid amount already covers it.
    if (cents < 0)
        throw TRefusal(QStringLiteral("收款金额错误"));
    QSqlQuery head = db_.run(QStringLiteral("SELECT amount, paid, status, isok, numberno FROM head"
                                            " WHERE shop=? AND billno=?"),
                             {shop, billNo});
    if (!head.next())
        throw TRefusal(QStringLiteral("订单不存在"));
    // Only status 0, 1 or 2 can take money: cancelled (negative), booking (above 2) and released
    // (isok 1) heads are refused.
    const int status = head.value(2).toInt();
    if (status < 0)
        throw TRefusal(QStringLiteral("订单已取消"));
    if (status > 2)
        throw TRefusal(QStringLiteral("预约订单不能收款"));
    if (head.value(3).toInt() == 1)
        throw TRefusal(QStringLiteral("订单已结束"));
    const QString now = TimeText(clock_());
    // Settling is judged on the running total. With amount 5000, paid 3000 and 2000 more cents,
    // paid becomes 5000 and the status turns to 2; at 4999 the status is kept.
    const qint64 paid = head.value(1).toLongLong() + cents;
    const bool settled = paid >= head.value(0).toLongLong();
    // paydate is written only the first time the bill settles. An empty memberNo keeps the member
    // number already on the bill, and the head's payway takes the type's name, not its number.
    db_.run(QStringLiteral("UPDATE head SET paid=?, payway=?, numberno=?, status=?,"
                           " paydate=CASE WHEN ? AND paydate='' THEN ? ELSE paydate END, rev=rev+1"
                           " WHERE billno=?"),
            {paid, payType, memberNo.isEmpty() ? head.value(4).toString() : memberNo, settled ? 2 : status, settled,
             now, billNo});
    QSqlQuery payment =
        db_.run(QStringLiteral("INSERT INTO payment(shop,billno,userno,billdate,paytype,payway,payval,result_code)"
                               " VALUES(?,?,?,?,?,?,?,'SUCCESS')"),
                {shop, billNo, userNo, now, payType, int(payWay - std::begin(kPayTypes)) + 1, cents});
    return payment.lastInsertId().toLongLong();
}

void TOrderBook::deleteDish(const QString &shop, qint64 dishId, const QString &billNo) {
    QSqlQuery dish =
        db_.run(QStringLiteral("SELECT billno, price, qty, status FROM body WHERE shop=? AND id=?"), {shop, dishId});
    // The dish must exist in this shop and belong to the given bill, and that bill must be neither
    // paid (2) nor cancelled.
    if (!dish.next())
        throw TRefusal(QStringLiteral("菜品记录不存在"));
    if (dish.value(0).toString() != billNo)
        throw TRefusal(QStringLiteral("单号不符"));
    const int headStatus = db_.value(QStringLiteral("SELECT status FROM head WHERE billno=?"), {billNo}).toInt();
    if (headStatus == 2)
        throw TRefusal(QStringLiteral("已收款订单不能修改"));
    if (headStatus < 0)
        throw TRefusal(QStringLiteral("订单已取消"));
    // A dish already at -1 is left alone, so repeating the call does not take its cost off the
    // bill twice.
    if (dish.value(3).toInt() == -1)
        return;
    const double qty = dish.value(2).toDouble();
    // The row is kept with status -1 and a new rev so the station fetches the cancellation; the
    // head loses the same rounded amount place added.
    db_.run(QStringLiteral("UPDATE body SET status=-1, rev=rev+1 WHERE id=?"), {dishId});
    db_.run(QStringLiteral("UPDATE head SET amount=amount-?, qty=qty-?, rev=rev+1 WHERE billno=?"),
            {std::llround(double(dish.value(1).toLongLong()) * qty), qty, billNo});
}

QString TOrderBook::book(const QString &shop, const QString &table, const QString &phone, const QString &seating,
                         const QString &userNo, const QString &userName, const QString &print) {
    const QDateTime now = clock_();
    const QString billNo = nextBillNo(now);
    // A booking is a head with status 3 and zero totals; ordertime gets the seating time and
    // remark the phone, and roomStatus reads ordertime to place the booking on its day.
    db_.run(QStringLiteral("INSERT INTO head(shop,billno,billdate,ordertime,userno,username,tablenum,amount,qty,"
                           "discount,payway,cardno,paid,dib,status,printed,print,remark,isok,paydate,numberno)"
                           " VALUES(?,?,?,?,?,?,?,0,0,100,'','',0,0,3,0,?,?,0,'','')"),
            {shop, billNo, TimeText(now), seating, userNo, userName, table, print, phone});
    return billNo;
}

void TOrderBook::cancel(const QString &shop, const QString &billNo) {
    QSqlQuery head = db_.run(QStringLiteral("SELECT status, isok FROM head WHERE shop=? AND billno=?"), {shop, billNo});
    if (!head.next())
        throw TRefusal(QStringLiteral("订单不存在"));
    // Paid, already cancelled or released bills are refused; an unpaid running bill or a booking
    // can be cancelled.
    if (head.value(0).toInt() == 2)
        throw TRefusal(QStringLiteral("已收款订单不能取消"));
    if (head.value(0).toInt() < 0)
        throw TRefusal(QStringLiteral("订单已取消"));
    if (head.value(1).toInt() == 1)
        throw TRefusal(QStringLiteral("订单已结束"));
    // printed=1: a station that never saw the order must not print a bill for it.
    db_.run(QStringLiteral("UPDATE head SET status=-1, isok=1, printed=1, rev=rev+1 WHERE billno=?"), {billNo});
    // Dish rows already at -1 are skipped so their rev stays and they are not sent again.
    db_.run(QStringLiteral("UPDATE body SET status=-1, rev=rev+1 WHERE billno=? AND status<>-1"), {billNo});
}

int TOrderBook::finish(const QString &shop, const QString &billNo) {
    const QString now = TimeText(clock_());
    // With the all-bills number, every paid, unreleased bill of the shop is released in one
    // statement and the count of changed rows is returned.
    if (billNo == kAllPaidBills) {
        return db_
            .run(QStringLiteral("UPDATE head SET isok=1, paydate=CASE WHEN paydate='' THEN ? ELSE paydate END,"
                                " rev=rev+1 WHERE shop=? AND status=2 AND isok=0"),
                 {now, shop})
            .numRowsAffected();
    }
    // A single bill is released whatever its status once it is found. Releasing a bill that is
    // already released returns 0 and changes nothing.
    const QVariant isOk = db_.value(QStringLiteral("SELECT isok FROM head WHERE shop=? AND billno=?"), {shop, billNo});
    if (!isOk.isValid())
        throw TRefusal(QStringLiteral("订单不存在"));
    if (isOk.toInt() == 1)
        return 0;
    // An empty pay date is filled in, so a bill settled earlier keeps the time it was paid.
    db_.run(QStringLiteral("UPDATE head SET isok=1, paydate=CASE WHEN paydate='' THEN ? ELSE paydate END,"
                           " rev=rev+1 WHERE billno=?"),
            {now, billNo});
    return 1;
}

void TOrderBook::markPrinted(const QString &shop, const QString &sid, const QString &type) {
    // A printed mark changes nothing the station has to fetch again: the station set it itself.
    if (type == QLatin1String("head")) {
        // sid is tried first as a bill number and then as a row id; non-numeric text read as an id
        // becomes 0.
        QVariant id = db_.value(QStringLiteral("SELECT id FROM head WHERE shop=? AND billno=?"), {shop, sid});
        if (!id.isValid())
            id = db_.value(QStringLiteral("SELECT id FROM head WHERE shop=? AND id=?"), {shop, sid.toLongLong()});
        if (!id.isValid())
            throw TRefusal(QStringLiteral("订单不存在"));
        // Printing a status-0 head moves it to 1, which place still treats as a running bill.
        db_.run(QStringLiteral("UPDATE head SET printed=1, printdate=?, status=CASE WHEN status=0 THEN 1 ELSE status"
                               " END WHERE id=?"),
                {TimeText(clock_()), id});
    } else if (type == QLatin1String("body")) {
        // A dish id not found in this shop changes no row and is refused.
        if (db_.run(QStringLiteral("UPDATE body SET printed=1 WHERE shop=? AND id=?"), {shop, sid.toLongLong()})
                .numRowsAffected() == 0)
            throw TRefusal(QStringLiteral("菜品记录不存在"));
    } else {
        throw TRefusal(QStringLiteral("参数错误：type"));
    }
}

QJsonArray TOrderBook::roomStatus(const QString &shop) {
    // Parameters bind in query order: the clock's day as yyyy-MM-dd against the first ten
    // characters of a booking's ordertime, then midnight against billdate. A room with no current
    // order still gets a row, with status -1, an empty bill and amount 0.
    return SelectRows(db_, kRoomStatusMembers,
                      QStringLiteral("FROM room r LEFT JOIN head h ON h.id=(SELECT c.id FROM head c WHERE c.shop=r.shop"
                                     " AND c.tablenum=r.roomname AND c.isok=0 AND c.status BETWEEN 0 AND 4"
                                     " AND CASE WHEN c.status>=3 AND c.ordertime GLOB"
                                     " '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'"
                                     " THEN substr(c.ordertime,1,10)=? ELSE c.billdate>=? END"
                                     " ORDER BY c.status<=2 DESC, c.id DESC LIMIT 1)"
                                     " WHERE r.shop=? ORDER BY r.sortno, r.id"),
                      {clock_().date().toString(Qt::ISODate), startOfToday(), shop});
}

QJsonArray TOrderBook::takeHeads(const QString &shop) {
    QJsonArray rows = SelectRows(db_, kHeadMembers,
                                 QStringLiteral("FROM head WHERE shop=? AND rev>confirmed_rev ORDER BY id"), {shop});
    // Selecting and marking use the same condition, so each returned row gets sent_rev set to its
    // current rev. A later change lifts rev above sent_rev and keeps the row owed after confirm.
    db_.run(QStringLiteral("UPDATE head SET sent_rev=rev WHERE shop=? AND rev>confirmed_rev"), {shop});
    return rows;
}

QJsonArray TOrderBook::takeDishes(const QString &shop, qint64 maxId) {
    // Only rows above maxId are taken and marked; owed rows at or below it stay owed.
    QJsonArray rows =
        SelectRows(db_, kDishMembers,
                   QStringLiteral("FROM body WHERE shop=? AND rev>confirmed_rev AND id>? ORDER BY id"), {shop, maxId});
    db_.run(QStringLiteral("UPDATE body SET sent_rev=rev WHERE shop=? AND rev>confirmed_rev AND id>?"), {shop, maxId});
    return rows;
}

// Payments are not marked on take: one that confirm has not flagged is returned every time, even
// below maxId.
QJsonArray TOrderBook::takePayments(const QString &shop, qint64 maxId) {
    return SelectRows(db_, kPaymentMembers,
                      QStringLiteral("FROM payment WHERE shop=? AND (id>? OR confirmed=0) ORDER BY id"), {shop, maxId});
}

int TOrderBook::confirm(const QString &shop, TSyncKind kind, const QList<qint64> &ids) {
    // Heads and dishes confirm the rev they were last sent, so changes made after the take stay
    // owed; payments only set their flag.
    const QString statement = kind == TSyncKind::Heads    ? QStringLiteral("UPDATE head SET confirmed_rev=sent_rev")
                              : kind == TSyncKind::Dishes ? QStringLiteral("UPDATE body SET confirmed_rev=sent_rev")
                                                          : QStringLiteral("UPDATE payment SET confirmed=1");
    int found = 0;
    // Each id gets its own statement and the changed rows are summed, so ids of other shops or
    // unknown ids add nothing.
    for (const qint64 id : ids)
        found += db_.run(statement + QStringLiteral(" WHERE shop=? AND id=?"), {shop, id}).numRowsAffected();
    return found;
}

QJsonObject TOrderBook::dump(const QString &shop) {
    // An empty shop drops the filter and lists every shop; otherwise one parameter binds to
    // shop=?.
    const QString where = shop.isEmpty() ? QString() : QStringLiteral("WHERE shop=?");
    const QVariantList values = shop.isEmpty() ? QVariantList() : QVariantList{shop};
    // Heads also show printdate (empty when unset) and whether they are owed; dishes show the owed
    // flag; payments show their confirmed flag.
    const auto heads = WithExtras(
        kHeadMembers, {{"printdate", "COALESCE(printdate,'')"}, {"owed", "rev>confirmed_rev", TMemberKind::Whole}});
    const auto dishes = WithExtras(kDishMembers, {{"owed", "rev>confirmed_rev", TMemberKind::Whole}});
    const auto payments = WithExtras(kPaymentMembers, {{"confirmed", "confirmed", TMemberKind::Whole}});
    return {
        {QStringLiteral("orders"),
         SelectRows(db_, heads, QStringLiteral("FROM head ") + where + " ORDER BY id", values)},
        {QStringLiteral("dishes"),
         SelectRows(db_, dishes, QStringLiteral("FROM body ") + where + " ORDER BY id", values)},
        {QStringLiteral("payments"),
         SelectRows(db_, payments, QStringLiteral("FROM payment ") + where + " ORDER BY id", values)},
    };
}
