#pragma once

#include "CloudDb.h"

#include <QJsonObject>

#include <optional>

// What the login answer tells about a shop.
struct TShopInfo {
    QString admin; // the shop's owner account, which names the shop
    QString nickname;
    QString tel;
    QString address;
    QString image;
    QString memo;
    QString gil;
    int wlog = 1;
};

// Shops and their accounts. Passwords are kept as salted SHA-256 digests; an account without a password
// cannot log in (the companion app's waiters).
class TAccounts {
public:
    TAccounts(TCloudDb &db, TCloudClock clock);

    bool hasShop(const QString &admin);
    // Creates the shop and its owner account admin.
    void addShop(const TShopInfo &shop, const QString &ownerName, const QString &password);
    void addAccount(const QString &shop, const QString &userno, const QString &username, const QString &password);

    // The shop an account belongs to (an owner account belongs to its own shop).
    std::optional<QString> shopOf(const QString &userno);
    QString userName(const QString &userno);
    bool checkPassword(const QString &userno, const QString &password);
    void setPassword(const QString &userno, const QString &password);

    // The data object of a successful login; the time of the login is noted.
    QJsonObject logIn(const QString &userno);
    void logOut(const QString &userno);

private:
    TCloudDb &db_;
    TCloudClock clock_;
};
