// station_login: logs the station in to the cloud with a shop account, as the cashier desk's login does, and
// stores what the service desk needs: the login row of t_system (account, shop, signed prefix, run mode, log
// switch, installation id) and the shop's printers in t_Printer.
//
//     DUKAPO_HOME=<station> station_login --account 8001 --password 8888 [--mode 0] [--remember]
//
// --remember saves the password for the cashier desk's login dialog, which then opens filled in.
#include "ScriptedPrompts.h"
#include "dmPub.h"
#include "uLoginSession.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {
int Fail(const QString &why) {
    std::fprintf(stderr, "station_login: %s\n", qPrintable(why));
    return 1;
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
    TLoginForm form;
    form.account = parser.value(QStringLiteral("account"));
    form.password = parser.value(QStringLiteral("password"));
    form.mode = parser.value(QStringLiteral("mode")).toInt();
    form.savePass = parser.isSet(QStringLiteral("remember"));
    if (form.account.isEmpty())
        return Fail(QStringLiteral("--account is required"));

    TScriptedPrompts noScreen; // nobody to ask: a damaged database is not repaired from here
    noScreen.setDefaultAnswer(2);
    SetPrompts(&noScreen);
    TDmConn dataModule;
    if (dataModule.Start() != TDmStartResult::Ready)
        return Fail(QStringLiteral("the station database cannot be opened"));

    const TLoginOutcome outcome = AttemptLogin(form);
    if (outcome.kind == TLoginOutcome::NoAnswer)
        return Fail(kLoginNetworkError);
    if (outcome.kind == TLoginOutcome::Refused)
        return Fail(QStringLiteral("login refused: ") + outcome.msg);
    const TLoginSnapshot login = CurrentLogin();
    const TPrinterFetch printers = FetchShopPrinters(login);
    if (!printers.answered || printers.failed > 0)
        return Fail(QStringLiteral("the shop's printers could not be stored (see the log)"));
    std::printf("logged in: %s (%s), shop %s, %d printers\n", qPrintable(form.account),
                qPrintable(SysInfo.CompanyName.get()), qPrintable(login.admin), printers.stored);
    return 0;
}
