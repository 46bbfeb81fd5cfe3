#pragma once

#include "CountdownDialog.h"

// The self-closing question: "确定" answers yes, "取消" or ten seconds without an answer cancel.
class TfrmDlgWarnMsg : public TCountdownDialog {
    Q_OBJECT
public:
    explicit TfrmDlgWarnMsg(QWidget *parent = nullptr);
};
