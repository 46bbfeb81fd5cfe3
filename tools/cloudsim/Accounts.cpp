/*
 * Keeps shops and their accounts in the shop and account tables of TCloudDb and answers the
 * questions that login and order checks ask of them. A shop row is created together with its owner
 * account, whose userno equals the shop's admin. Every further account points at that admin
 * through its shop column. Passwords are stored as the hex SHA-256 of a fresh random salt followed
 * by the password, so setPassword and checkPassword both go through Digest with the same order.
 * Login and logout stamp their times from the clock passed to the constructor.
 */
#include "Accounts.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QSqlQuery>

namespace {

// Hashes the UTF-8 bytes of salt then password and returns 64 lowercase hex characters, so storing
// and checking must join the two in the same order.
QString Digest(const QString &salt, const QString &password) {
    return QString::fromLatin1(
        QCryptographicHash::hash((salt + password).toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString NewSalt() {
    // Sixteen bytes from the system generator come back as 32 hex characters; Qt::Uninitialized
    // skips zero-filling because every byte is overwritten.
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

TAccounts::TAccounts(TCloudDb &db, TCloudClock clock) : db_(db), clock_(std::move(clock)) {}

bool TAccounts::hasShop(const QString &admin) {
    return db_.value(QStringLiteral("SELECT 1 FROM shop WHERE admin=?"), {admin}).isValid();
}

void TAccounts::addShop(const TShopInfo &shop, const QString &ownerName, const QString &password) {
    db_.run(QStringLiteral("INSERT INTO shop(admin,nickname,tel,address,image,memo,gil,wlog) VALUES(?,?,?,?,?,?,?,?)"),
            {shop.admin, shop.nickname, shop.tel, shop.address, shop.image, shop.memo, shop.gil, shop.wlog});
    // The owner account's number is the shop's admin, which is why shopOf reports an owner as
    // belonging to its own shop.
    addAccount(shop.admin, shop.admin, ownerName, password);
}

void TAccounts::addAccount(const QString &shop, const QString &userno, const QString &username,
                           const QString &password) {
    db_.run(QStringLiteral("INSERT INTO account(userno,shop,username) VALUES(?,?,?)"), {userno, shop, username});
    // With an empty password no digest is written for the account.
    if (!password.isEmpty())
        setPassword(userno, password);
}

std::optional<QString> TAccounts::shopOf(const QString &userno) {
    const QVariant shop = db_.value(QStringLiteral("SELECT shop FROM account WHERE userno=?"), {userno});
    // An unknown userno gives an invalid QVariant and so an empty optional, not an empty string.
    return shop.isValid() ? std::optional(shop.toString()) : std::nullopt;
}

QString TAccounts::userName(const QString &userno) {
    return db_.value(QStringLiteral("SELECT username FROM account WHERE userno=?"), {userno}).toString();
}

bool TAccounts::checkPassword(const QString &userno, const QString &password) {
    QSqlQuery query = db_.run(QStringLiteral("SELECT passhash, passsalt FROM account WHERE userno=?"), {userno});
    // A missing account and an account with no stored hash both answer false, the same as a wrong
    // password.
    if (!query.next() || query.value(0).toString().isEmpty())
        return false;
    return Digest(query.value(1).toString(), password) == query.value(0).toString();
}

void TAccounts::setPassword(const QString &userno, const QString &password) {
    const QString salt = NewSalt();
    db_.run(QStringLiteral("UPDATE account SET passhash=?, passsalt=? WHERE userno=?"),
            {Digest(salt, password), salt, userno});
}

QJsonObject TAccounts::logIn(const QString &userno) {
    // The login time is written before the account is looked up; for an unknown userno the update
    // matches no row and the join below refuses.
    db_.run(QStringLiteral("UPDATE account SET lastlogin=? WHERE userno=?"), {TimeText(clock_()), userno});
    QSqlQuery query = db_.run(QStringLiteral("SELECT s.nickname, a.username, s.tel, s.address, s.image, s.memo,"
                                             " s.gil, s.wlog, s.admin FROM account a JOIN shop s ON s.admin=a.shop"
                                             " WHERE a.userno=?"),
                              {userno});
    if (!query.next())
        throw TRefusal(QStringLiteral("用户名或密码错误"));
    // These seven names map by position onto the first seven selected columns, so the two lists
    // must stay in the same order; wlog and admin at positions 7 and 8 are added apart because
    // wlog goes out as a number.
    const char *const names[] = {"nickname", "username", "tel", "address", "image", "memo", "gil"};
    QJsonObject data;
    for (int i = 0; i < int(std::size(names)); ++i)
        data.insert(QLatin1String(names[i]), query.value(i).toString());
    data.insert(QStringLiteral("wlog"), query.value(7).toInt());
    data.insert(QStringLiteral("admin"), query.value(8).toString());
    return data;
}

void TAccounts::logOut(const QString &userno) {
    db_.run(QStringLiteral("UPDATE account SET lastlogout=? WHERE userno=?"), {TimeText(clock_()), userno});
}
