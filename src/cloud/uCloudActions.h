#pragma once

#include "utSystemConst.h"

#include <QList>
#include <QString>
#include <QStringList>

// Every request the station sends to the cloud, one function per action. Each returns the whole request: the
// signed prefix of the login it is given, the action name and its keys in the order the cloud reads them. Values
// go in as they are, except where an action says otherwise. This is the only code that writes action names and
// keys; callers send the request with HttpGet (or CloudPostForm for setorder) and read the answer themselves.

// The kinds of rows the sync confirms with setsyntag.
enum class TSyncKind { Heads, Dishes, Payments };
// What setprinttag reports as printed: a bill (its head) or one dish's kitchen ticket.
enum class TPrintTag { Head, Body };

// Login endpoint. The typed account and password are percent-encoded (as in setpass).
QString SynRequest(const TLoginSnapshot &login, const QString &account, const QString &password);

// Master data of the shop (uid = the shop account).
QString SynTypeRequest(const TLoginSnapshot &login);
QString SynBooksRequest(const TLoginSnapshot &login);
QString GetRoomRequest(const TLoginSnapshot &login);
QString GetPrinterRequest(const TLoginSnapshot &login);

// Order sync.
QString GetOrdersRequest(const TLoginSnapshot &login);
QString GetOrderBodyRequest(const TLoginSnapshot &login, qint64 maxId);
QString SynPayLogRequest(const TLoginSnapshot &login, qint64 maxId);
// ids joined by "," (an empty list confirms nothing but is still sent).
QString SetSynTagRequest(const TLoginSnapshot &login, TSyncKind kind, const QStringList &ids);

// Print marks and the release of tables.
QString SetPrintTagRequest(const TLoginSnapshot &login, const QString &sid, TPrintTag tag);
// One bill, or "0000000" for every paid bill of the shop.
QString SetFinishRequest(const TLoginSnapshot &login, const QString &billno);

// Orders taken at the till: a form POST of SetOrderBody to SetOrderUrl (CloudPostForm encodes it).
struct TSetOrderHead {
    QString tablenum;
    QString qty;    // shortest decimal form, e.g. "3"
    QString amount; // shortest decimal form, e.g. "58.5"
    QString print;  // the room's bill printer
};
struct TSetOrderLine {
    QString foodno;
    QString foodname;
    QString price; // shortest decimal form
    QString qty;   // shortest decimal form
    QString image;
    QString hobby;
    QString print; // the dish's kitchen printer
    QString cooker;
};
QString SetOrderUrl(const TLoginSnapshot &login);
// The compact JSON text {"head":{...},"body":[...]}, members in the order the cloud reads them, all strings.
QString SetOrderBody(const TLoginSnapshot &login, const TSetOrderHead &head, const QList<TSetOrderLine> &lines);

// Checkout and order upkeep.
QString SetPaidRequest(const TLoginSnapshot &login, const QString &billno, const QString &paid, const QString &memberNo,
                       const QString &payType);
QString DelDetailsRequest(const TLoginSnapshot &login, const QString &sid, const QString &billno);
// setbookorder, cancelorder and setbatchroom go URI-encoded as a whole (characters outside ASCII and blanks become
// percent-encoded UTF-8); the answers of setbookorder and setbatchroom come percent-encoded (DecodeAnswer).
QString SetBookOrderRequest(const TLoginSnapshot &login, const QString &table, const QString &phone,
                            const QString &entry);
QString CancelOrderRequest(const TLoginSnapshot &login, const QString &billno);
QString SetBatchRoomRequest(const TLoginSnapshot &login, const QString &startNo, const QString &endNo,
                            const QString &suffix, const QString &roomType);
QString DecodeAnswer(const QString &answer);

// Account and printers. The account and both passwords are percent-encoded.
QString SetPassRequest(const TLoginSnapshot &login, const QString &oldPassword, const QString &newPassword);
// Every value percent-encoded (UrlEncodeValue).
QString SynPrinterRequest(const TLoginSnapshot &login, const QString &printName, const QString &model,
                          const QString &printer, const QString &pageSize, const QString &brand);

// Board, upgrade check and exit.
QString GetRoomStatusRequest(const TLoginSnapshot &login);
QString VersionRequest(const TLoginSnapshot &login);
QString LogoutRequest(const TLoginSnapshot &login);
