#pragma once

#include <QString>

#include <optional>

// The rows the login writes besides t_system: the printers of the shop, their owner marks, the auto-login switch
// and the local user's password. Every function works on the calling thread's connection and throws TDbError
// unless it says otherwise.

// Printers that have no owner (null or empty) are given the shop account and the brand ",gprinter"; the two
// cases each in their own transaction. A refusal is logged, never thrown.
void ClaimUnownedPrinters(const QString &admin);

// A printer of the shop as the cloud holds it.
struct TShopPrinter {
    QString printName; // the match key within the shop
    QString printer;
    QString model;
    QString pageSize;
    QString brand;
};
// Updates the shop's printer of that name, or inserts it.
void StoreShopPrinter(const QString &admin, const TShopPrinter &printer);

void SetAutoLogin(bool on);

// The password of the local user row of an account; nothing when there is no such row.
std::optional<QString> LocalUserPassword(const QString &userno);
void SetLocalUserPassword(const QString &userno, const QString &password);
