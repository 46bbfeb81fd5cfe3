#pragma once

#include "DishModel.h"

#include <QDialog>
#include <QList>

#include <optional>

class QGroupBox;
class QLineEdit;
class QRadioButton;

// What the waiter chose for one dish: the portion (0 = the first) and the preparation (empty = "一般制作").
struct TCookWayChoice {
    int portion = 0;
    QString hobby;
};

// "选择份量与制作方法": the portions of a dish with their prices and, for dishes that offer them, the preparations.
class TfrmDlgSelectCookWay : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDlgSelectCookWay(const TDish &dish, QWidget *parent = nullptr);

    // The choice as the dialog shows it now.
    TCookWayChoice choice() const;

    // Shows the dialog modally; nothing for "取消".
    static std::optional<TCookWayChoice> Choose(const TDish &dish, QWidget *parent);

    QGroupBox *portionGroup() const { return grpPortion_; }
    QGroupBox *preferenceGroup() const { return grpPreference_; }
    const QList<QRadioButton *> &portionButtons() const { return portionButtons_; }
    const QList<QRadioButton *> &preferenceButtons() const { return preferenceButtons_; }
    QLineEdit *otherEdit() const { return edtOther_; }

private:
    QGroupBox *grpPortion_;
    QGroupBox *grpPreference_;
    QList<QRadioButton *> portionButtons_;
    QList<QRadioButton *> preferenceButtons_;
    QLineEdit *edtOther_;
};
