// The kitchen ticket on a receipt printer, one dish per ticket; 56 and 80 mm differ only by their columns.
#include "Clock.h"
#include "LayoutSteps.h"
#include "Layouts.h"
#include "utFunctions.h"

namespace {

// An OrderTime equal to this marks a dish held until called. It gets a banner and is not treated
// as a booking time.
const QString HoldUntilCalled = QStringLiteral("叫上");

} // namespace

// The 56 mm ticket has no labels and prints its time after 打印： as month, day and minutes; a
// booking follows the time.
const TTicketColumns Ticket56{.holdText = QStringLiteral("叫  上"),
                              .centerX = CenterX56,
                              .holdFeeds = 3,
                              .tableLabel = {},
                              .dishLabel = {},
                              .remarkEnd = QStringLiteral(")"),
                              .timeLabel = QStringLiteral("打印："),
                              .timeFormat = QStringLiteral("MM-dd hh:mm"),
                              .bookingReplacesTime = false,
                              .endFeeds = 6};
// The 80 mm ticket adds table and dish labels, prints the full date and time, and prints a booking
// in place of the time.
const TTicketColumns Ticket80{.holdText = QStringLiteral("叫  上 "),
                              .centerX = CenterX80,
                              .holdFeeds = 2,
                              .tableLabel = QStringLiteral("台号："),
                              .dishLabel = QStringLiteral("菜名："),
                              .remarkEnd = QStringLiteral(")  "),
                              .timeLabel = {},
                              .timeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss"),
                              .bookingReplacesTime = true,
                              .endFeeds = 5};

TLayoutEnd LayoutKitchenTicket(const TTicket &ticket, const TTicketColumns &columns, const TReceiptShop &shop,
                               TPosPort &port) {
    if (port.POS_SetMotionUnit(180, 180) != POS_SUCCESS)
        return TLayoutEnd::NotReady;
    port.POS_SetMode(0);
    port.POS_SetLineSpacing(32);
    port.POS_SetRightSpacing(3);
    // The shop's ticket scales apply to every line; the hold banner prints one step larger in each
    // direction.
    const int w = shop.TicketWidth;
    const int h = shop.TicketHeight;
    if (ticket.OrderTime == HoldUntilCalled) {
        PrintText(port, columns.holdText, columns.centerX(columns.holdText), w + 1, h + 1, 3, Bold);
        Feed(port, columns.holdFeeds);
    }
    // Line spacing shrinks by the height scale, so h 1 gives 31.
    port.POS_SetLineSpacing(32 - h);
    port.POS_SetRightSpacing(3);
    PrintText(port, PadToWidth(columns.tableLabel + ticket.TableNum, 12), 0, w, h, 3, Bold);
    Feed(port, 2);
    // A remark is wrapped in a bracket closed by the layout's remarkEnd; an empty remark adds
    // nothing.
    const QString remark = ticket.Remark.isEmpty() ? QString() : QLatin1Char('(') + ticket.Remark + columns.remarkEnd;
    PrintText(port, columns.dishLabel + WithUnit(ticket.FoodName, ticket.Unit) + remark, 0, w, h, 3, Bold);
    Feed(port, 2);
    PrintText(port,
              PadToWidth(QStringLiteral("数量：") + ticket.Qty + QStringLiteral("--") + ticket.Unit, 10) +
                  PadToWidth(ticket.Cooker, 6),
              0, w, h, 3, Bold);
    Feed(port, 2);
    // Example: OrderTime 18:30 prints the time, two feeds and then 预约：18:30 on 56 mm, but only
    // 预约：18:30 on 80 mm. An empty or hold OrderTime prints only the time.
    const bool booked = !ticket.OrderTime.isEmpty() && ticket.OrderTime != HoldUntilCalled;
    if (!booked || !columns.bookingReplacesTime)
        PrintText(port, columns.timeLabel + Now().toString(columns.timeFormat), 0, w, h, 3, Bold);
    if (booked) {
        if (!columns.bookingReplacesTime)
            Feed(port, 2);
        PrintText(port, QStringLiteral("预约：") + ticket.OrderTime, 0, w, h, 3, Bold);
    }
    Feed(port, columns.endFeeds);
    // Printed only when both the cut and the close went through.
    return CutAndClose(port) ? TLayoutEnd::Printed : TLayoutEnd::NotDelivered;
}
