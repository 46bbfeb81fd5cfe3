#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantMap>

// The order rows the cloud sends, written into t_orderHead, t_orderBody and t_PayLog. One object serves one
// answer on one connection: each statement is prepared once and reused for every row. Values are bound by
// placeholder name (the key without its ":"). Every call throws TDbError when the database refuses.
class TOrderRowStore {
public:
    explicit TOrderRowStore(const QSqlDatabase &db);

    // Heads are known by their bill number.
    bool HeadKnown(const QString &billno);
    // SID, billno, billdate, ordertime, userno, username, admin, tablenum, amount, qty, discount, payway, cardno,
    // paid, dib, status, printed, print, remark; syndate and arrivedate are now().
    void InsertHead(const QVariantMap &values);
    // SID, status, isok, paid, ordertime, printed, paydate, amount, qty, tablenum, numberno, print, remark; addressed
    // by SID. A bill never printed stays unprinted rather than becoming an added-dishes bill.
    void UpdateHead(const QVariantMap &values);

    // Dishes and payments are known by their cloud id.
    bool DishKnown(qint64 sid);
    // SID, orderno, billno, tablenum, billdate, foodno, foodname, unit, admin, price, costprice, qty, discount,
    // hobby, image, userno, username, cooker, cookerno, print, printed, status, remark (the same for both). A dish
    // printed on a bill keeps that status unless the cloud cancels it.
    void InsertDish(const QVariantMap &values);
    void UpdateDish(const QVariantMap &values);

    bool PaymentKnown(qint64 sid);
    // SID, billno, userno, admin, billdate, paytype, payway, payval, resultcode (the same for both).
    void InsertPayment(const QVariantMap &values);
    void UpdatePayment(const QVariantMap &values);
    // The largest payment id held; 0 when there is none.
    qint64 MaxPaymentId();

private:
    QSqlQuery &Prepared(QSqlQuery &query, const char *sql);
    bool Known(QSqlQuery &query, const char *sql, const QVariantMap &key);
    void Run(QSqlQuery &query, const char *sql, const QVariantMap &values);

    QSqlDatabase db_;
    QSqlQuery headLookup_, headInsert_, headUpdate_;
    QSqlQuery dishLookup_, dishInsert_, dishUpdate_;
    QSqlQuery paymentLookup_, paymentInsert_, paymentUpdate_;
};
