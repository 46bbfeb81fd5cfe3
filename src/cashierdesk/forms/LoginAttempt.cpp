/*
 * Makes one login attempt against the cloud and records the result locally. AttemptLogin sends the
 * account and password through HttpGet and treats an answer without "success" as no answer at all.
 * Any other answer is parsed into a TRestJsonBean. When success is "1", TakeLogin copies the
 * answer into SysInfo and writes the login row. ClaimPrinters then runs whether the cloud accepted
 * or refused, and MasterDataMissing is checked only after a login succeeded. Database errors in
 * these steps are logged rather than returned, so the outcome reflects only the cloud's answer.
 */
#include "LoginAttempt.h"

#include "CloudPrefix.h"
#include "dmMasterData.h"
#include "dmPub.h"
#include "uCloudActions.h"
#include "uHTTPS.h"
#include "uRestJsonBean.h"
#include "utFunctions.h"
#include "utSystemConst.h"

#include <QUuid>

namespace {

// Printers without an owner become the shop's.
void ClaimPrinters() {
    // The two conditions run as separate updates, each in its own transaction, so a failure on the
    // null owners still lets rows with an empty owner be claimed.
    for (const char *owner : {"userno is null", "userno=''"}) {
        try {
            DmConn().Transaction([&] {
                DmConn().Exec(QStringLiteral("update t_Printer set brand=',gprinter',userno=:admin where ") +
                                  QLatin1String(owner),
                              {{QStringLiteral("admin"), SysInfo.admin.get()}});
            });
        } catch (const TDbError &e) {
            WriteLog(QStringLiteral("登录认领打印机出错：") + e.message(), true);
        }
    }
}

void TakeLogin(const TLoginForm &form, TRestJsonBean &bean) {
    MakeCloudUrls();
    try {
        SysInfo.LoginModel = form.mode;
        SysInfo.UserCode = form.account;
        SysInfo.PassWord = form.password;
        SysInfo.CompanyName = bean.dataValue(QStringLiteral("nickname"));
        SysInfo.UserName = bean.dataValue(QStringLiteral("username"));
        SysInfo.Tel = bean.dataValue(QStringLiteral("tel"));
        SysInfo.Address = bean.dataValue(QStringLiteral("address"));
        SysInfo.Image = bean.dataValue(QStringLiteral("image"));
        SysInfo.Memo = bean.dataValue(QStringLiteral("memo"));
        SysInfo.gil = bean.dataValue(QStringLiteral("gil"));
        SysInfo.wlog = bean.dataValue(QStringLiteral("wlog")).toInt();
        const QString admin = bean.dataValue(QStringLiteral("admin"));
        // An empty admin in the answer falls back to the account that was typed. ClaimPrinters
        // binds this value as the printers' owner.
        SysInfo.admin = admin.isEmpty() ? form.account : admin;
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("登录参数赋值错：") + QString::fromUtf8(e.what()), true);
    }
    // A UUID is generated only when SysInfo does not hold one yet, so an existing one is kept.
    if (SysInfo.UUID.isEmpty())
        SysInfo.UUID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    try {
        DmConn().WriteLoginRow(form.password, form.savePass, form.autoLogin);
    } catch (const TDbError &e) {
        WriteLog(QStringLiteral("登录反写数据库出错：") + e.message(), true);
    }
}

} // namespace

TLoginOutcome AttemptLogin(const TLoginForm &form) {
    // Set before the request, so SysInfo holds the account even when the attempt gets no answer.
    SysInfo.UserCode = form.account;
    const QString answer = HttpGet(SynRequest(CurrentLogin(), form.account, form.password));
    if (!answer.contains(QLatin1String("success")))
        return {TLoginOutcome::NoAnswer};
    TLoginOutcome outcome;
    try {
        TRestJsonBean bean(answer);
        if (bean.success() != QLatin1String("1")) {
            outcome = {TLoginOutcome::Refused, bean.msg()};
        } else {
            TakeLogin(form, bean);
            outcome.kind = TLoginOutcome::LoggedIn;
        }
    } catch (const EJsonError &e) {
        // An answer that cannot be parsed counts as refused, with the parse error as its message.
        outcome = {TLoginOutcome::Refused, QString::fromUtf8(e.what())};
    }
    // Runs for Refused outcomes too, once the cloud has answered at all.
    ClaimPrinters();
    if (outcome.kind == TLoginOutcome::LoggedIn) {
        try {
            outcome.masterDataMissing = MasterDataMissing();
        } catch (const TDbError &e) {
            WriteLog(QStringLiteral("登录反写数据库出错：") + e.message(), true);
        }
    }
    return outcome;
}
