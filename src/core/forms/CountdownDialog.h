#pragma once

#include <QDialog>
#include <QTimer>

class QLabel;
class QHBoxLayout;

// A notice that counts down once a second in its caption ("提示 --" + seconds + "秒关闭") and closes itself
// with the timeout answer when the count reaches 0.
class TCountdownDialog : public QDialog {
    Q_OBJECT
public:
    TCountdownDialog(int seconds, int timeoutAnswer, QWidget *parent = nullptr);
    // Shows text modally and returns the answer.
    int ask(const QString &text);
    int secondsLeft() const { return left_; }

    QLabel *labNotice = nullptr;

protected:
    QHBoxLayout *buttonRow = nullptr;
    // A button that closes the notice with this answer.
    void addAnswerButton(const QString &caption, int answer, bool isDefault);

private:
    void tick();

    QTimer timer_;
    int seconds_;
    int left_ = 0;
    int timeoutAnswer_;
};
