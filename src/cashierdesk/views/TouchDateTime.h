#pragma once

#include <QDateTime>
#include <QWidget>

class QDateTimeEdit;
class QPushButton;

// A date and time for a finger: the value as "yyyy-MM-dd HH:mm" (a touch on the date opens a calendar) and a row of
// step keys below it ("-1天" "+1天" "-1时" "+1时" "-5分" "+5分"), each as large as a key of the on-screen keypad.
class TTouchDateTime : public QWidget {
    Q_OBJECT
public:
    explicit TTouchDateTime(const QDateTime &initial, QWidget *parent = nullptr);

    QDateTime dateTime() const;
    void setDateTime(const QDateTime &when);
    QDateTimeEdit *edit() const { return edit_; }
    // The step key showing text, or nullptr.
    QPushButton *stepKey(const QString &text) const;

private:
    QDateTimeEdit *edit_;
    QList<QPushButton *> steps_;
};
