#pragma once

#include <QSpinBox>
#include <QWidget>

#include <functional>

class QPushButton;

// A number box whose value only steps (the keys and the two buttons): nothing is typed, so no keypad is needed.
// A check may refuse a step before it is taken.
class TStepSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit TStepSpinBox(QWidget *parent = nullptr);
    // Asked with the amount a step would add (negative when it takes away); false refuses the step.
    void setStepCheck(std::function<bool(int amount)> check) { check_ = std::move(check); }
    void stepBy(int steps) override;

private:
    std::function<bool(int)> check_;
};

// A number field for a finger: "−", the number, "+", each as large as a key of the on-screen keypad.
class TTouchSpin : public QWidget {
    Q_OBJECT
public:
    TTouchSpin(int minimum, int maximum, int initial, QWidget *parent = nullptr);

    int value() const;
    void setValue(int value);
    TStepSpinBox *box() const { return box_; }
    QPushButton *downButton() const { return down_; }
    QPushButton *upButton() const { return up_; }

private:
    TStepSpinBox *box_;
    QPushButton *down_;
    QPushButton *up_;
};
