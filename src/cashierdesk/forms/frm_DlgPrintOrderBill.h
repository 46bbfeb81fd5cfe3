#pragma once

#include <QDialog>

class QPushButton;
class TOrderSheet;
struct TPrintOutcome;

// "打印订单": one order with its lines. "打印订单" prints its bill on a bill printer picked by the operator (the lines
// as shown, deleted ones included, with the amounts shown) and closes with OK once it is on paper, else with No;
// a double click on a line (or "补打厨房单") prints that line's kitchen ticket again on a picked printer and tells
// the cloud; "加菜单" prints the bill of the dishes added since the last bill. Printing and the cloud run on a
// worker under the working window; the dialog takes no input meanwhile.
class TfrmDlgPrintOrderBill : public QDialog {
    Q_OBJECT
public:
    // operatorName: the name printed as the bill's operator.
    TfrmDlgPrintOrderBill(const QString &billNo, const QString &operatorName, QWidget *parent = nullptr);

    TOrderSheet *sheet() const { return sheet_; }
    QPushButton *printButton() const { return btnPrint; }
    QPushButton *addedButton() const { return btnAdded; }
    QPushButton *ticketButton() const { return btnTicket; }
    bool busy() const { return busy_; }

    void FormShow();
    // "打印订单", "加菜单", and the kitchen ticket of a line again (double click or "补打厨房单").
    void btnPrintClick();
    void btnAddedClick();
    void PrintTicketAgain(int row);

    void reject() override;

private:
    static bool Told(const TPrintOutcome &outcome);

    QString FBillNo;
    QString FOperator;
    bool busy_ = false;
    TOrderSheet *sheet_;
    QPushButton *btnPrint;
    QPushButton *btnAdded;
    QPushButton *btnTicket;
};
