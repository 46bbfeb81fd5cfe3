#include "UnattendedPrompts.h"

#include "utFunctions.h"

int TUnattendedPrompts::warning(const QString &text) {
    WriteLog(text, true);
    notify(QStringLiteral("提示"), text);
    return MsgBox::IdOK;
}
