#pragma once

#include "QtPrompts.h"

// The prompts of the unattended service desk: a notice that would wait on a screen (printer trouble, a slow
// network) becomes a tray message and a log entry, so the print tick never stops for somebody to click.
// Questions that the operator asked for himself (the exit question) stay modal.
class TUnattendedPrompts : public TQtPrompts {
public:
    int warning(const QString &text) override;
};
