/*
 * Builds the self-closing notice: six seconds, one default OK button, and OK when the count runs
 * out.
 */
#include "frm_DlgWarning.h"

#include "Prompts.h"

TfrmDlgWarning::TfrmDlgWarning(QWidget *parent) : TCountdownDialog(6, MsgBox::IdOK, parent) {
    setObjectName(QStringLiteral("frmDlgWarning"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    addAnswerButton(QStringLiteral("确定"), MsgBox::IdOK, true);
}
