#pragma once

#include "dmSystemSettings.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class TTouchSpin;

// The master-data editors that the settings open; an empty one tells the staff that it is not in this build yet.
struct TSettingsDoors {
    std::function<void(QWidget *parent)> foodTypes; // 菜品分类
    std::function<void(QWidget *parent)> foodSet;   // 菜品设置
    std::function<void(QWidget *parent)> roomSet;   // 房桌设置
};

// "系统资料设置": the automatic printing switches, start with the system, automatic release of paid tables, the
// kitchen ticket font, and the doors to the printers, the password, the editors, the one-button cloud sync and the
// deletion of old history. The t_system row is read each time the dialog shows and written however it closes
// (also by the close box); the switches then take effect in this program. Escape presses "删除交易数据".
// Long work (the cloud sync, the deletion) runs on a worker with the working window shown.
class TFrmSysInfomation : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSysInfomation(const TSettingsDoors &doors, QWidget *parent = nullptr);

    // The name of the start entry.
    static const QString AutostartName;

    QCheckBox *checkBoxAutoPrint = nullptr;
    QCheckBox *CheckBoxAutoCookPrint = nullptr;
    QCheckBox *CheckBoxAutoRun = nullptr;
    QCheckBox *checkBoxClean = nullptr;
    TTouchSpin *spclean = nullptr;
    TTouchSpin *sphith = nullptr;
    TTouchSpin *spwidth = nullptr;
    QPushButton *SpeedButton1 = nullptr; // 设置打印机
    QPushButton *SpeedButton2 = nullptr; // 一键云同步
    QPushButton *SpeedButton3 = nullptr; // 修改登录密码
    QPushButton *SpeedButton4 = nullptr; // 菜品分类
    QPushButton *SpeedButton5 = nullptr; // 菜品设置
    QPushButton *SpeedButton6 = nullptr; // 房桌设置
    QPushButton *RzBitBtn1 = nullptr;    // 删除交易数据
    QPushButton *rbtnOk = nullptr;       // 确定

    void CheckBoxAutoRunClick();
    // A step of a font spinner that would add more than 5 at once is refused with "打印值不能大于 5 ".
    bool spwidthIncrement(int amount);
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void RzBitBtn1Click();

    // The row was read when the dialog showed; otherwise closing saves nothing.
    bool opened() const { return opened_; }
    bool busy() const { return busy_; }

    void setVisible(bool visible) override;
    void done(int result) override;

signals:
    // The one-button sync ended and its message was shown.
    void syncFinished();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormShow();
    void FormClose();
    void OpenDoor(const std::function<void(QWidget *)> &door, const QString &what);
    TSystemSettings Shown() const;

    TSettingsDoors doors_;
    bool opened_ = false;
    bool busy_ = false;
};

// The program file with the station folder it serves, as the start entry runs it.
QStringList StationAutostartCommand();

// "系统设置" of the main window: the dialog is made on the first call (a child of parent) and kept for later ones.
void ShowSysInfomation(QWidget *parent, const TSettingsDoors &doors);
