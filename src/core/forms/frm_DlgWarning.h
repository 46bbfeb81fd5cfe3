#pragma once

#include "CountdownDialog.h"

// The self-closing notice: stays on top, one button "确定", closes itself after six seconds.
class TfrmDlgWarning : public TCountdownDialog {
    Q_OBJECT
public:
    explicit TfrmDlgWarning(QWidget *parent = nullptr);
};
