/*
 * Carries out the station's login without any window. AttemptLogin sends syn and parses the answer
 * into a TRestJsonBean; on success "1", TakeLogin copies the answer into SysInfo and writes
 * t_system, then unowned printers are claimed and the master data is checked. The other functions
 * each make one cloud request or one local read or write: the shop's printers into t_Printer, the
 * logout, the password check against SysInfo, and the password change (cloud first, then t_User).
 * JSON and database errors are caught and either logged or turned into an outcome kind; only
 * LoginFormDefaults lets its database error through.
 */
#include "uLoginSession.h"

#include "CloudPrefix.h"
#include "dmLoginData.h"
#include "dmMasterData.h"
#include "dmPub.h"
#include "uCloudActions.h"
#include "uHTTPS.h"
#include "uRestJsonBean.h"
#include "utFunctions.h"

#include <QSqlRecord>
#include <QUuid>

const QString kLoginNetworkError = QStringLiteral("连接网络错误！");
const QString kLoginNeedsNetwork = QStringLiteral("软件登录需要网络支持！登录后【本地模式】不再需要网络支持！");

namespace {
// The members of the login answer's data object. A member the cloud left out reads as the empty text and is
// named in the log, and the others are still taken: an answer without admin makes the account the shop.
class TLoginAnswer {
public:
    explicit TLoginAnswer(const TRestJsonBean &bean) : bean_(bean) {}
    // A member the answer lacks makes dataValue throw EJsonError. The error text is collected and
    // the empty string returned, so one missing member never stops the other members from being
    // taken.
    QString value(const char *member) {
        try {
            return bean_.dataValue(QLatin1String(member));
        } catch (const EJsonError &e) {
            missing_ << QString::fromUtf8(e.what());
            return {};
        }
    }
    const QStringList &missing() const { return missing_; }

private:
    const TRestJsonBean &bean_;
    QStringList missing_;
};

// SysInfo takes the login in one piece: the new signed prefixes, the typed account and password, the answer's
// values, and a new installation id when there is none yet.
void TakeLogin(const TLoginForm &form, const TRestJsonBean &bean) {
    TLoginAnswer answer(bean);
    SysInfo.ChangeLogin([&] {
        MakeCloudUrls();
        SysInfo.LoginModel = form.mode;
        SysInfo.UserCode = form.account;
        SysInfo.PassWord = form.password;
        SysInfo.CompanyName = answer.value("nickname");
        SysInfo.UserName = answer.value("username");
        SysInfo.Tel = answer.value("tel");
        SysInfo.Address = answer.value("address");
        SysInfo.Image = answer.value("image");
        SysInfo.Memo = answer.value("memo");
        SysInfo.gil = answer.value("gil");
        // A missing or non-numeric wlog converts to 0.
        SysInfo.wlog = answer.value("wlog").toInt();
        const QString admin = answer.value("admin");
        // Also an admin sent as empty text falls back to the typed account: with account "shop01",
        // admin becomes "shop01".
        SysInfo.admin = admin.isEmpty() ? form.account : admin;
        // The installation id survives later logins; only a login that finds it empty makes one,
        // in upper case without braces.
        if (SysInfo.UUID.isEmpty())
            SysInfo.UUID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    });
    if (!answer.missing().isEmpty())
        WriteLog(QStringLiteral("登录参数赋值错：") + answer.missing().join(QStringLiteral("; ")), true);
    // A failed t_system write is only logged: SysInfo keeps the new login and AttemptLogin still
    // reports LoggedIn.
    try {
        DmConn().WriteLoginRow(form.password, form.savePass, form.autoLogin);
    } catch (const TDbError &e) {
        WriteLog(QStringLiteral("登录反写数据库出错：") + e.message(), true);
    }
}
} // namespace

TLoginForm LoginFormDefaults() {
    TLoginForm form;
    const QSqlRecord row = DmConn().DasSystemInfomation();
    // With no t_system row, or no saved password, the form keeps its defaults: empty fields and
    // the cloud service mode.
    if (row.isEmpty() || !row.value(QStringLiteral("savepass")).toBool())
        return form;
    // A stored mode outside the range is clamped: a stored 7 becomes lmLocalView.
    form.mode = qBound(int(lmCloudService), row.value(QStringLiteral("LoginType")).toInt(), int(lmLocalView));
    form.savePass = true;
    form.autoLogin = row.value(QStringLiteral("autologin")).toBool();
    form.account = row.value(QStringLiteral("userno")).toString();
    form.password = row.value(QStringLiteral("userpass")).toString();
    return form;
}

TLoginOutcome AttemptLogin(const TLoginForm &form) {
    TLoginOutcome outcome;
    // UserCode takes the typed account before the request, so it stays set even when the login
    // fails.
    SysInfo.UserCode = form.account;
    const QString answer =
        HttpGetChecked(SynRequest(CurrentLogin(), form.account, form.password), outcome.requestFailed);
    // An empty answer from a failed request also lands here, leaving the kind NoAnswer.
    if (!answer.contains(QLatin1String("success")))
        return outcome;
    try {
        TRestJsonBean bean(answer);
        if (bean.success() != QLatin1String("1")) {
            outcome.kind = TLoginOutcome::Refused;
            outcome.msg = bean.msg();
        } else {
            TakeLogin(form, bean);
            outcome.kind = TLoginOutcome::LoggedIn;
        }
    } catch (const EJsonError &e) {
        outcome.kind = TLoginOutcome::Refused;
        outcome.msg = QString::fromUtf8(e.what());
    }
    // This also runs on Refused, with SysInfo.admin still holding whatever it held before this
    // attempt.
    ClaimUnownedPrinters(SysInfo.admin);
    if (outcome.kind == TLoginOutcome::LoggedIn) {
        try {
            // Only a successful login checks the master data; a database error is logged and
            // leaves masterDataMissing false.
            outcome.masterDataMissing = MasterDataMissing();
        } catch (const TDbError &e) {
            WriteLog(QStringLiteral("登录反写数据库出错：") + e.message(), true);
        }
    }
    return outcome;
}

bool TakeAutoLoginTurn() {
    // Each call counts up, so only the first returns true: count 1 gives true, count 2 and later
    // give false.
    SysInfo.InnLoginCnt = SysInfo.InnLoginCnt + 1;
    return SysInfo.InnLoginCnt == 1;
}

void DisableAutoLogin() {
    SetAutoLogin(false);
}

TPrinterFetch FetchShopPrinters(const TLoginSnapshot &login) {
    TPrinterFetch fetch;
    const QString answer = HttpGet(GetPrinterRequest(login));
    if (!answer.contains(QLatin1String("success")))
        return fetch;
    try {
        TRestJsonBean bean(answer);
        if (bean.success() != QLatin1String("1"))
            return fetch;
        fetch.answered = true;
        // Each row is stored on its own; a row whose member is missing or whose write fails counts
        // as failed, and the rows after it still go on.
        for (int row = 0; row < bean.count(); ++row) {
            try {
                StoreShopPrinter(login.admin, {bean.dataValue(row, QStringLiteral("printname")),
                                               bean.dataValue(row, QStringLiteral("printer")),
                                               bean.dataValue(row, QStringLiteral("model")),
                                               bean.dataValue(row, QStringLiteral("pagesize")),
                                               bean.dataValue(row, QStringLiteral("brand"))});
                ++fetch.stored;
            } catch (const std::exception &e) {
                WriteLog(QStringLiteral("处理打印机信息出错：") + QString::fromUtf8(e.what()), true);
                ++fetch.failed;
            }
        }
    } catch (const EJsonError &e) {
        WriteLog(QStringLiteral("同步打印机出错：") + QString::fromUtf8(e.what()), true);
    }
    return fetch;
}

void Logout(const TLoginSnapshot &login) {
    HttpGet(LogoutRequest(login));
}

bool PasswordMatches(const QString &typed) {
    return typed == SysInfo.PassWord.get();
}

TPasswordChange ChangePassword(const TLoginSnapshot &login, const QString &oldPassword, const QString &newPassword) {
    // An empty new password is rejected before any request is sent.
    if (newPassword.isEmpty())
        return {TPasswordChange::NoNewPassword, QStringLiteral("请输入新密码")};
    const QString answer = HttpGet(SetPassRequest(login, oldPassword, newPassword));
    bool accepted = false;
    try {
        // An answer that cannot be parsed counts as a refusal, the same as a success other than
        // "1".
        accepted = TRestJsonBean(answer).success() == QLatin1String("1");
    } catch (const EJsonError &) {
    }
    if (!accepted)
        return {TPasswordChange::CloudRefused, QStringLiteral("更改密码错误")};
    // The local old password is checked only after the cloud has accepted the change; both
    // failures below return without writing t_User.
    const std::optional<QString> stored = LocalUserPassword(login.UserCode);
    if (!stored)
        return {TPasswordChange::NoLocalUser, QStringLiteral("错误，你登录出现问题！")};
    if (*stored != oldPassword)
        return {TPasswordChange::OldPasswordDiffers, QStringLiteral("原密码输入错误！")};
    SetLocalUserPassword(login.UserCode, newPassword);
    return {TPasswordChange::Changed, QStringLiteral("恭喜，修改密码成功！")};
}
