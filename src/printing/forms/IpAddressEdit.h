#pragma once

#include <QList>
#include <QWidget>

class QLineEdit;

// The IP address field: four numbers 0..255, each in a box large enough for a finger. Three digits or a "." move
// on to the next box, a backspace in an empty box goes back to the one before; a box can also be touched directly.
// Each box is named by the field's accessible name and its place ("IP地址 1" ...).
class TIpAddressEdit : public QWidget {
    Q_OBJECT
public:
    explicit TIpAddressEdit(QWidget *parent = nullptr);

    // "a.b.c.d"; an empty box counts as 0, so an empty field reads "0.0.0.0".
    QString text() const;
    // Takes up to four numbers separated by "."; anything else in a part leaves its box empty.
    void setText(const QString &address);
    bool isEmpty() const;
    QLineEdit *part(int index) const { return parts_.at(index); }
    // Names the boxes after the field's label.
    void setAccessibleName(const QString &name);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void partEdited(int index, const QString &text);

    QList<QLineEdit *> parts_;
};
