#pragma once

#include "QtPrompts.h"

// The prompts of the unattended service desk: a notice that would wait on a screen (printer trouble, a slow
// network) becomes a tray message and a log entry, so no print run ever stops for somebody to click. Questions that
// the operator asked for himself on the window (the exit question) stay modal; a question from a worker thread
// (which can show no window) is logged and refused.
class TUnattendedPrompts : public TQtPrompts {
public:
    int messageBox(const QString &text, const QString &caption, int flags) override;
    int warnMessage(const QString &text) override;
    int warning(const QString &text) override;
    void showDoing(const QString &text) override;
    void setDoingText(const QString &text) override;
    void closeDoing() override;
};
