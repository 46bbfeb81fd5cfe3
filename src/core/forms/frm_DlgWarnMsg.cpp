/*
 * Builds the self-closing question: ten seconds, then cancel; OK answers yes and is the default
 * button.
 */
#include "frm_DlgWarnMsg.h"

#include "Prompts.h"

TfrmDlgWarnMsg::TfrmDlgWarnMsg(QWidget *parent) : TCountdownDialog(10, MsgBox::IdCancel, parent) {
    setObjectName(QStringLiteral("frmDlgWarnMsg"));
    addAnswerButton(QStringLiteral("确定"), MsgBox::IdYes, true);
    addAnswerButton(QStringLiteral("取消"), MsgBox::IdCancel, false);
}
