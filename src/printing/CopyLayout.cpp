// A recorded job printed again, under a header that tells it is a copy.
#include "LayoutSteps.h"
#include "Layouts.h"

TLayoutEnd LayoutCopy(const QByteArray &jobBytes, const QString &printedAt, TPosPort &port) {
    if (port.POS_SetMotionUnit(180, 180) != POS_SUCCESS)
        return TLayoutEnd::NotReady;
    port.POS_SetMode(0);
    port.POS_SetRightSpacing(0);
    port.POS_SetLineSpacing(50);
    PrintText(port, QStringLiteral("重印"), 0, 2, 2, 3, Bold);
    Feed(port, 1);
    PrintText(port, QStringLiteral("重印时间：") + printedAt, 0, 1, 1, 3, Plain);
    Feed(port, 2);
    const bool sent = port.POS_WriteBytes(jobBytes) == POS_SUCCESS;
    return port.POS_Close() == POS_SUCCESS && sent ? TLayoutEnd::Printed : TLayoutEnd::NotDelivered;
}
