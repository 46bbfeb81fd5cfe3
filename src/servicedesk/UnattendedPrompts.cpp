/*
 * Answers each prompt according to the calling thread. On the application's thread the window
 * prompts of TQtPrompts run. From any other thread the text is logged and a fixed answer is
 * returned. warning always logs and sends a notice, whatever the thread.
 */
#include "UnattendedPrompts.h"

#include "utFunctions.h"

#include <QCoreApplication>
#include <QThread>

namespace {
// False when no application object exists, so such calls take the logged path.
bool OnWindowThread() {
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}
} // namespace

int TUnattendedPrompts::messageBox(const QString &text, const QString &caption, int flags) {
    if (OnWindowThread())
        return TQtPrompts::messageBox(text, caption, flags);
    WriteLog(caption + QStringLiteral("：") + text, true);
    // The low four bits pick the buttons, and the answer refuses where it can: No for yes/no,
    // Cancel for OK/cancel, otherwise OK.
    const int buttons = flags & 0xF;
    return buttons == MsgBox::YesNo ? MsgBox::IdNo : buttons == MsgBox::OKCancel ? MsgBox::IdCancel : MsgBox::IdOK;
}

int TUnattendedPrompts::warnMessage(const QString &text) {
    if (OnWindowThread())
        return TQtPrompts::warnMessage(text);
    WriteLog(text, true);
    return MsgBox::IdCancel;
}

int TUnattendedPrompts::warning(const QString &text) {
    WriteLog(text, true);
    notify(QStringLiteral("提示"), text);
    return MsgBox::IdOK;
}

void TUnattendedPrompts::showDoing(const QString &text) {
    if (OnWindowThread())
        TQtPrompts::showDoing(text);
}

void TUnattendedPrompts::setDoingText(const QString &text) {
    if (OnWindowThread())
        TQtPrompts::setDoingText(text);
}

void TUnattendedPrompts::closeDoing() {
    if (OnWindowThread())
        TQtPrompts::closeDoing();
}
