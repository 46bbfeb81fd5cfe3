// The kitchen ticket on a receipt printer, one dish per ticket, 56 and 80 mm.
#include "Clock.h"
#include "LayoutSteps.h"
#include "Unt_PrintBase.h"
#include "utFunctions.h"
#include "utSystemConst.h"

namespace {

const QString HoldUntilCalled = QStringLiteral("叫上");

QString QuantityAndCook(const QString &qty, const QString &unit, const QString &cooker) {
    return PadToWidth(QStringLiteral("数量：") + qty + QStringLiteral("--") + unit, 10) + PadToWidth(cooker, 6);
}

} // namespace

bool TPrintBase::StartCookerBill() {
    if (POS_SetMotionUnit(180, 180) != POS_SUCCESS) {
        ShowWarning(QStringLiteral("打印机错误!"));
        return false;
    }
    POS_SetMode(0);
    POS_SetLineSpacing(32);
    POS_SetRightSpacing(3);
    return true;
}

bool TPrintBase::NetPrintCookBill56() {
    if (!StartCookerBill())
        return false;
    const int w = SysInfo.FONTWIDTH;
    const int h = SysInfo.FONTHIGH;
    if (FOrderTime == HoldUntilCalled) {
        const QString hold = QStringLiteral("叫  上");
        PrintText(hold, CenterX56(hold), w + 1, h + 1, 3, Bold);
        Feed(3);
    }
    POS_SetLineSpacing(32 - h);
    POS_SetRightSpacing(3);
    PrintText(PadToWidth(TableNum, 12), 0, w, h, 3, Bold);
    Feed(2);
    const QString remark = FRemark.isEmpty() ? QString() : QLatin1Char('(') + FRemark + QLatin1Char(')');
    PrintText(FfoodName + QLatin1Char('/') + FUnit + remark, 0, w, h, 3, Bold);
    Feed(2);
    PrintText(QuantityAndCook(FQty, FUnit, Cooker), 0, w, h, 3, Bold);
    Feed(2);
    PrintText(QStringLiteral("打印：") + Now().toString(QStringLiteral("MM-dd hh:mm")), 0, w, h, 3, Bold);
    if (!FOrderTime.isEmpty() && FOrderTime != HoldUntilCalled) {
        Feed(2);
        PrintText(QStringLiteral("预约：") + FOrderTime, 0, w, h, 3, Bold);
    }
    Feed(6);
    return FinishReceipt(CookerPortFailureNotice());
}

bool TPrintBase::NetPrintCookBill80() {
    if (!StartCookerBill())
        return false;
    const int w = SysInfo.FONTWIDTH;
    const int h = SysInfo.FONTHIGH;
    if (FOrderTime == HoldUntilCalled) {
        const QString hold = QStringLiteral("叫  上 ");
        PrintText(hold, CenterX80(hold), w + 1, h + 1, 3, Bold);
        Feed(2);
    }
    POS_SetLineSpacing(32 - h);
    POS_SetRightSpacing(3);
    PrintText(PadToWidth(QStringLiteral("台号：") + TableNum, 12), 0, w, h, 3, Bold);
    Feed(2);
    const QString remark = FRemark.isEmpty() ? QString() : QLatin1Char('(') + FRemark + QStringLiteral(")  ");
    PrintText(QStringLiteral("菜名：") + FfoodName + QLatin1Char('/') + FUnit + remark, 0, w, h, 3, Bold);
    Feed(2);
    PrintText(QuantityAndCook(FQty, FUnit, Cooker), 0, w, h, 3, Bold);
    Feed(2);
    if (!FOrderTime.isEmpty() && FOrderTime != HoldUntilCalled)
        PrintText(QStringLiteral("预约：") + FOrderTime, 0, w, h, 3, Bold);
    else
        PrintText(Now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), 0, w, h, 3, Bold);
    Feed(5);
    return FinishReceipt(CookerPortFailureNotice());
}
