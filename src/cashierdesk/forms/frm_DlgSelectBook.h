#pragma once

#include <QDialog>

class QPushButton;

// The chooser of a free or booked board entry: order, book (or cancel the booking), close.
class TfrmDlgSelectBook : public QDialog {
    Q_OBJECT
public:
    enum TChoice { None, Order, Book };

    explicit TfrmDlgSelectBook(QWidget *parent = nullptr);
    TChoice choice() const { return choice_; }

    QPushButton *btnOrder = nullptr;
    QPushButton *btnBook = nullptr;
    QPushButton *btnClose = nullptr;

private:
    TChoice choice_ = None;
};
