/*
 * Carries out the login's own writes on the calling thread's connection: it claims unowned
 * printers, inserts or updates one cloud printer keyed by shop account and name, sets the
 * auto-login switch, and reads and sets a local user's password.
 */
#include "dmLoginData.h"

#include "dmPub.h"
#include "utFunctions.h"

void ClaimUnownedPrinters(const QString &admin) {
    // Null and empty owners need two statements, because userno='' never matches a null. Each runs
    // in its own transaction, so when one fails the other still runs.
    for (const char *owner : {"userno is null", "userno=''"}) {
        try {
            DmConn().Transaction([&] {
                // The owner test is appended from the fixed pair above, and the account is bound
                // as a parameter. The brand of each claimed row is overwritten with ",gprinter".
                DmConn().Exec(QStringLiteral("update t_Printer set brand=',gprinter',userno=:admin where ") +
                                  QLatin1String(owner),
                              {{QStringLiteral("admin"), admin}});
            });
        } catch (const TDbError &e) {
            // The next login claims them; the login itself goes on.
            WriteLog(QStringLiteral("登录认领打印机出错：") + e.message(), true);
        }
    }
}

void StoreShopPrinter(const QString &admin, const TShopPrinter &printer) {
    const QVariantMap values{{QStringLiteral("userno"), admin},
                             {QStringLiteral("PrintName"), printer.printName},
                             {QStringLiteral("Printer"), printer.printer},
                             {QStringLiteral("Model"), printer.model},
                             {QStringLiteral("pageSize"), printer.pageSize},
                             {QStringLiteral("brand"), printer.brand}};
    // The lookup uses only userno and PrintName from the shared values map. The chosen insert or
    // update binds the same map, and an update changes every row with that key.
    const bool known =
        DmConn()
            .Exec(QStringLiteral("select id from t_Printer where userno=:userno and PrintName=:PrintName"), values)
            .next();
    DmConn().Exec(known ? QStringLiteral("update t_Printer set Printer=:Printer,Model=:Model,pageSize=:pageSize,"
                                         "brand=:brand where userno=:userno and PrintName=:PrintName")
                        : QStringLiteral("insert into t_Printer(userno,PrintName,Printer,Model,pageSize,brand) "
                                         "values(:userno,:PrintName,:Printer,:Model,:pageSize,:brand)"),
                  values);
}

void SetAutoLogin(bool on) {
    // The switch is set in every t_system row, as 1 or 0.
    DmConn().Exec(QStringLiteral("update t_system set autologin=:on"), {{QStringLiteral("on"), on ? 1 : 0}});
}

std::optional<QString> LocalUserPassword(const QString &userno) {
    QSqlQuery row = DmConn().Exec(QStringLiteral("select userpass from t_User where userno=:userno"),
                                  {{QStringLiteral("userno"), userno}});
    // No row gives nothing; a row with a null userpass gives the empty text.
    if (!row.next())
        return std::nullopt;
    return row.value(0).toString();
}

void SetLocalUserPassword(const QString &userno, const QString &password) {
    // An account with no t_User row is updated nowhere, and no error is raised.
    DmConn().Exec(QStringLiteral("update t_User set userpass=:userpass where userno=:userno"),
                  {{QStringLiteral("userpass"), password}, {QStringLiteral("userno"), userno}});
}
