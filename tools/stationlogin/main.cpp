// station_login: logs the station in to the cloud with a shop account, as the cashier desk's login does, and
// stores what the service desk needs: the login row of t_system (account, shop, signed prefix, run mode, log
// switch, installation id) and the shop's printers in t_Printer.
//
//     DUKAPO_HOME=<station> station_login --account 8001 --password 8888 [--mode 0] [--remember]
//
// --remember saves the password for the cashier desk's login dialog, which then opens filled in.
#include "CloudPrefix.h"
#include "ScriptedPrompts.h"
#include "dmPub.h"
#include "uCloudActions.h"
#include "uHTTPS.h"
#include "uRestJsonBean.h"
#include "utSystemConst.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QUuid>

#include <cstdio>

namespace {
int Fail(const QString &why) {
    std::fprintf(stderr, "station_login: %s\n", qPrintable(why));
    return 1;
}

// The printers of the shop as the cloud holds them, keyed by their shop name.
QString StorePrinters() {
    const QString answer = HttpGet(GetPrinterRequest(CurrentLogin()));
    TRestJsonBean bean(answer);
    if (bean.success() != QLatin1String("1"))
        return QStringLiteral("getprinter failed: ") + answer.left(200);
    for (int row = 0; row < bean.count(); ++row) {
        const QVariantMap values{{QStringLiteral("userno"), QString(SysInfo.admin)},
                                 {QStringLiteral("PrintName"), bean.dataValue(row, QStringLiteral("printname"))},
                                 {QStringLiteral("Printer"), bean.dataValue(row, QStringLiteral("printer"))},
                                 {QStringLiteral("Model"), bean.dataValue(row, QStringLiteral("model"))},
                                 {QStringLiteral("pageSize"), bean.dataValue(row, QStringLiteral("pagesize"))},
                                 {QStringLiteral("brand"), bean.dataValue(row, QStringLiteral("brand"))}};
        const bool known = DmConn()
                               .Exec(QStringLiteral("select id from t_Printer where userno=:userno and "
                                                    "PrintName=:PrintName"),
                                     values)
                               .next();
        DmConn().Exec(known ? QStringLiteral("update t_Printer set Printer=:Printer,Model=:Model,pageSize=:pageSize,"
                                             "brand=:brand where userno=:userno and PrintName=:PrintName")
                            : QStringLiteral("insert into t_Printer(userno,PrintName,Printer,Model,pageSize,brand) "
                                             "values(:userno,:PrintName,:Printer,:Model,:pageSize,:brand)"),
                      values);
    }
    return {};
}
} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("account"), QStringLiteral("Shop account."), QStringLiteral("account")});
    parser.addOption({QStringLiteral("password"), QStringLiteral("Password."), QStringLiteral("password")});
    parser.addOption(
        {QStringLiteral("mode"), QStringLiteral("Run mode 0-3."), QStringLiteral("mode"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("remember"), QStringLiteral("Save the password for the login dialog.")});
    parser.process(app);
    const QString account = parser.value(QStringLiteral("account"));
    const QString password = parser.value(QStringLiteral("password"));
    if (account.isEmpty())
        return Fail(QStringLiteral("--account is required"));

    TScriptedPrompts noScreen; // nobody to ask: a damaged database is not repaired from here
    noScreen.setDefaultAnswer(2);
    SetPrompts(&noScreen);
    TDmConn dataModule;
    if (dataModule.Start() != TDmStartResult::Ready)
        return Fail(QStringLiteral("the station database cannot be opened"));

    const QString answer = HttpGet(SynRequest(CurrentLogin(), account, password));
    try {
        TRestJsonBean bean(answer);
        if (bean.success() != QLatin1String("1"))
            return Fail(QStringLiteral("login refused: ") + bean.msg());
        SysInfo.LoginModel = parser.value(QStringLiteral("mode")).toInt();
        SysInfo.UserCode = account;
        SysInfo.PassWord = password;
        SysInfo.CompanyName = bean.dataValue(QStringLiteral("nickname"));
        SysInfo.UserName = bean.dataValue(QStringLiteral("username"));
        SysInfo.Tel = bean.dataValue(QStringLiteral("tel"));
        SysInfo.Address = bean.dataValue(QStringLiteral("address"));
        SysInfo.wlog = bean.dataValue(QStringLiteral("wlog")).toInt();
        const QString admin = bean.dataValue(QStringLiteral("admin"));
        SysInfo.admin = admin.isEmpty() ? account : admin;
        if (SysInfo.UUID.isEmpty())
            SysInfo.UUID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        MakeCloudUrls();
        DmConn().WriteLoginRow(password, parser.isSet(QStringLiteral("remember")), false);
        const QString printers = StorePrinters();
        if (!printers.isEmpty())
            return Fail(printers);
    } catch (const std::exception &e) {
        return Fail(QString::fromUtf8(e.what()));
    }
    std::printf("logged in: %s (%s), shop %s\n", qPrintable(account), qPrintable(QString(SysInfo.CompanyName)),
                qPrintable(QString(SysInfo.admin)));
    return 0;
}
