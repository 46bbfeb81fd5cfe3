// The customer bill on a receipt printer: 56 mm, 80 mm, the added-dishes bill and the two test pages.
#include "Clock.h"
#include "LayoutSteps.h"
#include "Layouts.h"
#include "ReceiptColumns.h"

namespace {

// Separators are 24 dashes for 56 mm and 36 for 80 mm. Each header and total label is spaced to
// line up with the dish columns of its width, so changing one means re-checking the others.
const QString Separator56(24, QLatin1Char('-'));
const QString Separator80(36, QLatin1Char('-'));
const QString Header56 = QStringLiteral("名称       数量  单价    金额");
const QString Header80 = QStringLiteral("名称              数量     单价    金额  ");
const QString HeaderPlugin80 = QStringLiteral("名称               数量    单价    金额 ");
const QString HeaderTest56 = QStringLiteral("名称       数量  单价  金额");
const QString HeaderTest80 = QStringLiteral("名称                   数量  单价  金额");
const QString TotalLabel56 = QStringLiteral("合计：             \u00A5");
const QString TotalLabel80 = QStringLiteral("合计：                         \u00A5");
const QString Closing56 = QStringLiteral("----------- 欢迎光临 ----------");
const QString Closing80 = QStringLiteral("---------------- 欢迎光临 ---------------");

// How a layout prints its dish lines.
struct TDishColumns {
    // What a cancelled line (status -1) prints: its name alone, its numbers with a zero amount, or
    // the same as any other line.
    enum class Cancelled { NameOnly, ZeroAmount, AsAnyLine };
    // numberX is the x where the quantity, price and amount line starts; qtyWidth is the width of
    // the quantity column.
    int numberX;
    int qtyWidth;
    // markers passes the name through WithMarkers; unitAfterHobby repeats the unit after the
    // bracketed hobby.
    bool markers;
    int nameStyle;
    bool unitAfterHobby;
    Cancelled cancelled;
};

// With Dishes56 a cancelled line prints only its name. LayoutBill56 also leaves it out of the
// total, so it shows no numbers anywhere.
const TDishColumns Dishes56{150, 6, true, Plain, false, TDishColumns::Cancelled::NameOnly};
const TDishColumns Dishes80{295, 7, true, Bold, true, TDishColumns::Cancelled::ZeroAmount};
const TDishColumns DishesPlugin80{295, 7, false, Bold, false, TDishColumns::Cancelled::AsAnyLine};

// Half the length of the printer bytes, so every two bytes count as one unit; a 4-byte text gives
// 2.
int HalfByteLength(const QString &text) {
    return int(ToPrinterBytes(text).size() / 2);
}

// Example: foodname 鱼, unit 条, hobby 辣 gives 鱼/条(辣) without unitAfterHobby and 鱼/条(辣)/条 with it;
// an empty unit adds no slash in either case.
QString DishName(const TDetailLine &line, const TDishColumns &columns) {
    QString name = WithUnit(line.foodname, line.unit);
    if (!line.hobby.isEmpty()) {
        const QString hobby = QLatin1Char('(') + line.hobby + QLatin1Char(')');
        name += columns.unitAfterHobby ? WithUnit(hobby, line.unit) : hobby;
    }
    return columns.markers ? WithMarkers(name, line) : name;
}

QString DishNumbers(const TDetailLine &line, const TDishColumns &columns) {
    // Only the ZeroAmount layout zeroes a cancelled line's amount, and its quantity and price
    // still print. Example: a cancelled qty 2 at 3.00 shows a zero amount on the 80 mm bill but
    // 6.00 on the added-dishes bill.
    const bool zeroAmount = line.status == -1 && columns.cancelled == TDishColumns::Cancelled::ZeroAmount;
    const TCurrency amount = zeroAmount ? TCurrency() : line.price * line.qty;
    return NumberColumn(QString::number(line.qty), columns.qtyWidth) + NumberColumn(line.price.toGrouped2(), 8) +
           NumberColumn(amount.toGrouped2(), 8);
}

void PrintDishes(TPosPort &port, const QList<TDetailLine> &lines, const TDishColumns &columns) {
    // Right spacing is 2 for each name and 0 for the feed after it, so it has to be set again at
    // the top of every pass.
    port.POS_SetRightSpacing(2);
    for (const TDetailLine &line : lines) {
        port.POS_SetRightSpacing(2);
        PrintText(port, DishName(line, columns), 0, 1, 1, 3, columns.nameStyle);
        port.POS_SetRightSpacing(0);
        Feed(port, 1);
        // NameOnly lines skip both the numbers and their two feeds, so they take one feed instead
        // of three.
        if (line.status == -1 && columns.cancelled == TDishColumns::Cancelled::NameOnly)
            continue;
        PrintText(port, DishNumbers(line, columns), columns.numberX, 1, 1, 0, Plain);
        Feed(port, 2);
    }
}

// Sum of qty x price; cancelled lines count only when asked to.
TCurrency Total(const QList<TDetailLine> &lines, bool withCancelled) {
    TCurrency total;
    for (const TDetailLine &line : lines)
        if (withCancelled || line.status != -1)
            total += line.price * line.qty;
    return total;
}

// Tel and Fax are joined by two spaces; an empty Fax leaves those spaces at the end.
QString TelephoneLine(const TReceiptShop &shop) {
    return QStringLiteral("电话：") + shop.Tel + QStringLiteral("  ") + shop.Fax;
}

// The time of printing from Now(), not the bill's own BillDateTime.
QString PrintedAtLine() {
    return QStringLiteral("打印：") + Now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// The printer must report itself ready before a receipt starts.
bool StartBill(TPosPort &port) {
    // A failing motion-unit command is the only readiness test; every caller then returns NotReady
    // before any text is sent.
    if (port.POS_SetMotionUnit(180, 180) != POS_SUCCESS)
        return false;
    port.POS_SetMode(0);
    port.POS_SetRightSpacing(0);
    port.POS_SetLineSpacing(50);
    return true;
}

TLayoutEnd Finish(TPosPort &port) {
    // Printed only when both the cut and the close succeed, otherwise NotDelivered.
    return CutAndClose(port) ? TLayoutEnd::Printed : TLayoutEnd::NotDelivered;
}

// The 80 mm bills open with the shop's title and the table, both centred at double size.
void PrintTitle80(TPosPort &port, const QString &title, const QString &tableNum) {
    // Line spacing 20 shortens the gap under the double-size title; 35 then holds for the table
    // line.
    PrintText(port, title, CenterX80(title), 2, 2, 0, Bold);
    port.POS_SetLineSpacing(20);
    Feed(port, 2);
    port.POS_SetLineSpacing(35);
    port.POS_SetRightSpacing(2);
    const QString table = QStringLiteral("台号：") + tableNum;
    PrintText(port, table, CenterX80(table), 2, 2, 3, Bold);
    port.POS_SetRightSpacing(2);
    Feed(port, 2);
}

// Bill number, operator and time, then the column header between two separators.
void PrintBillHead(TPosPort &port, const TBill &bill, const QString &separator, const QString &header) {
    PrintText(port, QStringLiteral("单号：") + bill.BillNo + QStringLiteral("      点菜：") + bill.UserName, 0, 1, 1, 3,
              Bold);
    Feed(port, 1);
    PrintText(port, QStringLiteral("时间：") + bill.BillDateTime, 0, 1, 1, 3, Bold);
    Feed(port, 1);
    // Line spacing 25 from here keeps the separators close to the header line.
    port.POS_SetLineSpacing(25);
    port.POS_SetRightSpacing(4);
    PrintText(port, separator, 0, 1, 1, 0, Plain);
    Feed(port, 1);
    port.POS_SetRightSpacing(2);
    PrintText(port, header, 0, 1, 1, 3, Bold);
    Feed(port, 1);
    port.POS_SetRightSpacing(4);
    PrintText(port, separator, 0, 1, 1, 0, Plain);
    Feed(port, 1);
}

void PrintTotal(TPosPort &port, const QString &separator, const QString &label, const TCurrency &total) {
    port.POS_SetRightSpacing(4);
    PrintText(port, separator, 0, 1, 1, 0, Plain);
    Feed(port, 1);
    port.POS_SetRightSpacing(2);
    // The total is formatted with toFixed2, whereas the dish amounts use toGrouped2.
    PrintText(port, label + total.toFixed2(), 0, 1, 1, 3, Bold);
    Feed(port, 2);
}

} // namespace

// Centring for 56 mm: a text of 8 or more units starts at 0; otherwise x = (385 - 48h) / 2, so h =
// 4 gives 96.
int CenterX56(const QString &text) {
    const int h = HalfByteLength(text);
    return h >= 8 ? 0 : (385 - 48 * h) / 2;
}

// Same rule for 80 mm with a limit of 12: h = 4 gives (576 - 192) / 2 = 192.
int CenterX80(const QString &text) {
    const int h = HalfByteLength(text);
    return h >= 12 ? 0 : (576 - 48 * h) / 2;
}

// The 56 mm bill puts the company name at x 5 and the table at x 50 instead of centring them. It
// prints no bill type, paid amount or print time.
TLayoutEnd LayoutBill56(const TBill &bill, const TReceiptShop &shop, TPosPort &port) {
    if (!StartBill(port))
        return TLayoutEnd::NotReady;
    PrintText(port, shop.CompanyName, 5, 2, 2, 0, Bold);
    Feed(port, 1);
    port.POS_SetLineSpacing(35);
    port.POS_SetRightSpacing(2);
    PrintText(port, QStringLiteral("台号：") + bill.TableNum, 50, 2, 2, 3, Bold);
    port.POS_SetLineSpacing(35);
    port.POS_SetRightSpacing(2);
    Feed(port, 2);
    PrintBillHead(port, bill, Separator56, Header56);
    PrintDishes(port, bill.Lines, Dishes56);
    // Both customer bills leave cancelled lines out of the total.
    PrintTotal(port, Separator56, TotalLabel56, Total(bill.Lines, false));
    port.POS_SetRightSpacing(0);
    PrintText(port, shop.Address, 0, 1, 1, 3, Plain);
    Feed(port, 1);
    PrintText(port, TelephoneLine(shop), 0, 1, 1, 3, Plain);
    Feed(port, 2);
    PrintText(port, Closing56, 0, 1, 1, 3, Plain);
    // Nine feeds before the cut here, against five on the 80 mm bill.
    Feed(port, 9);
    return Finish(port);
}

TLayoutEnd LayoutBill80(const TBill &bill, const TReceiptShop &shop, TPosPort &port) {
    if (!StartBill(port))
        return TLayoutEnd::NotReady;
    // A non-empty BillType is appended to the company name inside 【】; an empty one leaves the
    // plain name.
    const QString title = bill.BillType.isEmpty()
                              ? shop.CompanyName
                              : shop.CompanyName + QStringLiteral("【") + bill.BillType + QStringLiteral("】");
    PrintTitle80(port, title, bill.TableNum);
    PrintBillHead(port, bill, Separator80, Header80);
    PrintDishes(port, bill.Lines, Dishes80);
    PrintTotal(port, Separator80, TotalLabel80, Total(bill.Lines, false));
    // Printed only when Paid's units fall outside -1..1: 0, 1 and -1 leave the line out, while 2
    // prints it.
    if (bill.Paid.units() > 1 || bill.Paid.units() < -1) {
        port.POS_SetRightSpacing(5);
        PrintText(port, QStringLiteral("收款：") + bill.Paid.toFixed2(), 0, 1, 2, 3, Bold);
        Feed(port, 2);
    }
    port.POS_SetRightSpacing(2);
    port.POS_SetLineSpacing(45);
    PrintText(port, QStringLiteral("地址：") + shop.Address, 0, 1, 1, 3, Plain);
    Feed(port, 1);
    PrintText(port, TelephoneLine(shop), 0, 1, 1, 3, Plain);
    Feed(port, 1);
    PrintText(port, PrintedAtLine(), 0, 1, 1, 3, Plain);
    Feed(port, 1);
    PrintText(port, Closing80, 0, 1, 1, 3, Plain);
    Feed(port, 5);
    return Finish(port);
}

TLayoutEnd LayoutAddedDishes80(const TBill &bill, const TReceiptShop &shop, TPosPort &port) {
    if (!StartBill(port))
        return TLayoutEnd::NotReady;
    // The added-dishes bill always appends 【加菜】 to the company name and has no address line.
    PrintTitle80(port, shop.CompanyName + QStringLiteral("【加菜】"), bill.TableNum);
    PrintBillHead(port, bill, Separator80, HeaderPlugin80);
    // DishesPlugin80 prints no markers and treats cancelled lines like any other. The total below
    // counts them too, so the numbers on the ticket add up to it.
    PrintDishes(port, bill.Lines, DishesPlugin80);
    PrintTotal(port, Separator80, TotalLabel80, Total(bill.Lines, true));
    port.POS_SetRightSpacing(2);
    port.POS_SetLineSpacing(45);
    PrintText(port, TelephoneLine(shop), 0, 1, 1, 3, Plain);
    Feed(port, 1);
    PrintText(port, PrintedAtLine(), 0, 1, 1, 3, Plain);
    Feed(port, 4);
    return Finish(port);
}

// Prints fixed sample data rather than a bill; only the shop's address and telephone come from
// outside.
TLayoutEnd LayoutTestPage(bool wide, const TReceiptShop &shop, TPosPort &port) {
    // The wide page sets motion unit 150, where every bill uses 180.
    const int unit = wide ? 150 : 180;
    if (port.POS_SetMotionUnit(unit, unit) != POS_SUCCESS)
        return TLayoutEnd::NotReady;
    const QString separator = wide ? Separator80 : Separator56;
    port.POS_SetMode(0);
    port.POS_SetRightSpacing(0);
    port.POS_SetLineSpacing(50);
    PrintText(port, wide ? QStringLiteral("打印机测试-80MM") : QStringLiteral("打印机测试-56MM"), wide ? 10 : 5, 2, 2,
              0, Bold);
    if (wide)
        port.POS_SetLineSpacing(20);
    Feed(port, wide ? 2 : 1);
    port.POS_SetLineSpacing(35);
    port.POS_SetRightSpacing(2);
    PrintText(port, QStringLiteral("台号：001"), wide ? 150 : 80, 2, 2, 3, Bold);
    port.POS_SetLineSpacing(25);
    port.POS_SetRightSpacing(2);
    Feed(port, 2);
    PrintText(port, QStringLiteral("单号：2016012232323"), 0, 1, 1, 3, Bold);
    Feed(port, 1);
    PrintText(port, wide ? QStringLiteral("时间：2016-04-22 15：30") : QStringLiteral("时间：15：30"), 0, 1, 1, 3,
              Bold);
    Feed(port, 1);
    port.POS_SetRightSpacing(4);
    PrintText(port, separator, 0, 1, 1, 0, Plain);
    Feed(port, 1);
    port.POS_SetRightSpacing(2);
    PrintText(port, wide ? HeaderTest80 : HeaderTest56, 0, 1, 1, 3, Bold);
    Feed(port, 1);
    port.POS_SetRightSpacing(4);
    PrintText(port, separator, 0, 1, 1, 0, Plain);
    Feed(port, 1);
    port.POS_SetRightSpacing(2);
    // The gap before the sample numbers is 17 spaces on the wide page and 5 on the narrow one.
    const QString gap = wide ? QString(17, QLatin1Char(' ')) : QString(5, QLatin1Char(' '));
    PrintText(port, QStringLiteral("测试菜名1") + gap + QStringLiteral("2  300  600.00"), 0, 1, 1, 3, Plain);
    Feed(port, wide ? 2 : 1);
    PrintText(port, QStringLiteral("测试菜名2") + gap + QStringLiteral("1  200  400.00"), 0, 1, 1, 3, Plain);
    Feed(port, 1);
    port.POS_SetRightSpacing(4);
    PrintText(port, separator, 0, 1, 1, 3, Bold);
    Feed(port, 1);
    port.POS_SetRightSpacing(2);
    PrintText(port, (wide ? TotalLabel80 : TotalLabel56) + QStringLiteral("1000.00"), 0, 1, 1, 3, Bold);
    Feed(port, 2);
    port.POS_SetRightSpacing(0);
    PrintText(port, shop.Address, 0, 1, 1, 3, Plain);
    Feed(port, 1);
    PrintText(port, TelephoneLine(shop), 0, 1, 1, 3, Plain);
    Feed(port, 6);
    return Finish(port);
}
