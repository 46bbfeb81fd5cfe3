#pragma once

#include <QDialog>

class QLabel;

// "确定选择": a question with "确定" and "取消"; only "确定" counts as yes.
class TfrmDlgConfirmSelect : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDlgConfirmSelect(const QString &question, QWidget *parent = nullptr);

    // Shows the question modally; true for "确定".
    static bool Ask(const QString &question, QWidget *parent);

private:
    QLabel *labText_;
};
