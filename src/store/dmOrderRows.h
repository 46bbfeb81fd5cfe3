#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringView>

#include <memory>

// A head of the cloud as inserted. Texts are views the caller keeps alive during the call; an empty text is stored
// as the empty text, except the date, which is stored as null then.
struct THeadInsert {
    qint64 SID = 0;
    QStringView billno, billdate, ordertime, userno, username, admin, tablenum;
    double amount = 0, qty = 0;
    qint64 discount = 0;
    QStringView payway, cardno;
    double paid = 0, dib = 0;
    qint64 status = 0, printed = 0;
    QStringView print, remark;
};

// A head sent again; paydate is stored as null when empty.
struct THeadUpdate {
    qint64 SID = 0, status = 0, isok = 0;
    double paid = 0;
    QStringView ordertime;
    qint64 printed = 0;
    QStringView paydate;
    double amount = 0, qty = 0;
    QStringView tablenum, numberno, print, remark;
};

// A dish of the cloud, inserted or updated alike; billdate is stored as null when empty.
struct TDishRow {
    qint64 SID = 0;
    QStringView orderno, billno, tablenum, billdate;
    qint64 foodno = 0;
    QStringView foodname, unit, admin;
    double price = 0, costprice = 0;
    qint64 qty = 0, discount = 0;
    QStringView hobby, image, userno, username, cooker, cookerno, print;
    qint64 printed = 0, status = 0;
    QStringView remark;
};

// A payment of the cloud, inserted or updated alike.
struct TPaymentRow {
    qint64 SID = 0;
    QStringView billno, userno, admin, billdate, paytype;
    qint64 payway = 0;
    double payval = 0;
    QStringView resultcode;
};

// The order rows the cloud sends, written into t_orderHead, t_orderBody and t_PayLog. One object serves one
// answer on one connection: each statement is prepared once, its values bound by position straight from the
// caller's texts (no copies) and reused for every row. Every call throws TDbError when the database refuses.
class TOrderRowStore {
public:
    // arrived: when the answer reached the station, stored as the rows' syndate and arrivedate.
    TOrderRowStore(const QSqlDatabase &db, const QDateTime &arrived);
    ~TOrderRowStore();
    TOrderRowStore(const TOrderRowStore &) = delete;
    TOrderRowStore &operator=(const TOrderRowStore &) = delete;

    // Heads are known by their bill number. Inserted with syndate and arrivedate the answer's arrival and the print
    // marks at 0.
    bool HeadKnown(QStringView billno);
    void InsertHead(const THeadInsert &head);
    // Addressed by SID; syndate becomes the answer's arrival. A bill never printed stays unprinted rather than becoming an
    // added-dishes bill.
    void UpdateHead(const THeadUpdate &head);

    // Dishes and payments are known by their cloud id. A dish is inserted with arrivedate the answer's arrival; one
    // printed on a bill keeps that status unless the cloud cancels it.
    bool DishKnown(qint64 sid);
    void InsertDish(const TDishRow &dish);
    void UpdateDish(const TDishRow &dish);

    bool PaymentKnown(qint64 sid);
    void InsertPayment(const TPaymentRow &payment);
    void UpdatePayment(const TPaymentRow &payment);
    // The largest payment id held; 0 when there is none.
    qint64 MaxPaymentId();

private:
    class TStatement;
    TStatement &Prepared(std::unique_ptr<TStatement> &statement, const char *sql);

    QSqlDatabase db_;
    QString arrived_;
    std::unique_ptr<TStatement> headLookup_, headInsert_, headUpdate_;
    std::unique_ptr<TStatement> dishLookup_, dishInsert_, dishUpdate_;
    std::unique_ptr<TStatement> paymentLookup_, paymentInsert_, paymentUpdate_;
};
