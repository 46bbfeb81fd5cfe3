/*
 * Writes, reads and removes booking heads in t_orderHead, each with a single statement on the
 * calling thread's connection.
 */
#include "dmBookings.h"

#include "dmPub.h"
#include "utStampNo.h"

QString StoreLocalBooking(const TLocalBooking &booking) {
    // The bill number is made before the insert. When the insert throws, the number is lost and no
    // row is left behind.
    const QString billNo = MakeStampNo(QStringLiteral("C"));
    DmConn().Exec(QStringLiteral("insert into t_orderHead(billno,tablenum,userno,username,admin,qty,status,amount,"
                                 "remark) values(:billno,:tablenum,:userno,:username,:admin,0,3,0,:remark)"),
                  {{QStringLiteral("billno"), billNo},
                   {QStringLiteral("tablenum"), booking.tableNum},
                   {QStringLiteral("userno"), booking.userCode},
                   {QStringLiteral("username"), booking.userName},
                   {QStringLiteral("admin"), booking.shop},
                   {QStringLiteral("remark"), booking.phone}});
    return billNo;
}

std::optional<TBookingHead> ReadBookingHead(const QString &billNo) {
    QSqlQuery head =
        DmConn().Exec(QStringLiteral("select tablenum,remark,username,billdate,ordertime from t_orderHead "
                                     "where billno=:billno"),
                      {{QStringLiteral("billno"), billNo}});
    // When no row matches, the result is nothing; when several heads share the number, only the
    // first row read is returned.
    if (!head.next())
        return std::nullopt;
    // The columns are read by position, so their order must follow the select list: tablenum,
    // remark as the phone, username, billdate, ordertime.
    return TBookingHead{head.value(0).toString(), head.value(1).toString(), head.value(2).toString(),
                        head.value(3).toString(), head.value(4).toString()};
}

void DeleteBookingHead(const QString &billNo) {
    // Only head rows are deleted; dish rows under that bill number are not touched.
    DmConn().Exec(QStringLiteral("delete from t_orderhead where billno=:billno"), {{QStringLiteral("billno"), billNo}});
}
