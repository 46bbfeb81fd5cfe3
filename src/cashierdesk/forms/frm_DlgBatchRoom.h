#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class TOnScreenKeypad;

// "批量生成房间/台桌": a numbered series of rooms or tables (start, end, suffix, kind). In the cloud run modes the
// cloud makes them (setbatchroom) and they arrive with the next master-data sync; in the local modes they are added
// to the local rooms. Either runs on a worker while the working window shows. Ends with MsgBox::IdYes when rooms
// were made, IdNo when not, IdCancel for "取消(&C)".
class TfrmDlgBatchRoom : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDlgBatchRoom(QWidget *parent = nullptr);

    QLineEdit *Edit1 = nullptr;     // 起始号
    QLineEdit *Edit2 = nullptr;     // 结束号
    QComboBox *ComboBox1 = nullptr; // 后缀
    QComboBox *ComboBox2 = nullptr; // 类型
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    TOnScreenKeypad *keypad = nullptr;

    void btnOkClick();
    bool busy() const { return busy_; }
    void reject() override;

private:
    bool busy_ = false;
};
