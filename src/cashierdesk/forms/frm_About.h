#pragma once

#include <QDialog>

#include <functional>

class QPushButton;

// The About box: program name, build and the manual update check.
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    // checkForUpdate runs when "检查更新" is pressed.
    TfrmAbout(std::function<void()> checkForUpdate, QWidget *parent = nullptr);

    QPushButton *btnCheck = nullptr;
    QPushButton *btnOK = nullptr;
};
