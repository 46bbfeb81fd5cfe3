#pragma once

#include "utSystemConst.h"

#include <QString>

// The login of the station, without any window: the cashier desk's login dialog and station_login call it.
// Every function that talks to the cloud or the database blocks; a screen runs it on a worker and shows the
// result on its own thread. SysInfo takes a login in one piece (ChangeLogin): other threads never see half of it.

// What the login dialog sends: the fields as the staff filled them.
struct TLoginForm {
    QString account;
    QString password;
    int mode = lmCloudService;
    bool savePass = false;
    bool autoLogin = false;
};

// The dialog's fields when it opens: the last login's account, password, mode and check boxes when the password
// was to be remembered; otherwise empty fields and the cloud service mode. Reads t_system (throws TDbError).
TLoginForm LoginFormDefaults();

// How one login attempt ended, and what the dialog shows for it.
struct TLoginOutcome {
    enum TKind {
        NoAnswer, // no answer, or one without "success": nothing written; the dialog shows kLoginNetworkError
        Refused,  // the cloud refused: the dialog shows the notice "登录名或密码错误！" and msg (box "提示")
        LoggedIn, // SysInfo and t_system hold the login: the dialog closes with OK
    };
    TKind kind = NoAnswer;
    QString msg;
    bool requestFailed = false;     // the request itself failed (no connection, time-out, HTTP error); logged
    bool masterDataMissing = false; // a new till: the shop's rooms and dishes are still to be fetched
};
extern const QString kLoginNetworkError; // "连接网络错误！"
extern const QString kLoginNeedsNetwork; // "软件登录需要网络支持！登录后【本地模式】不再需要网络支持！"

// "确定" of the login dialog: syn with the typed account and password. On success the signed prefixes are made
// again, SysInfo takes the login (shop account = the answer's admin, else the account typed; a new installation
// id when there is none) and t_system is written. Whenever the cloud answered, printers without an owner are
// given the shop account. Steps that fail after the cloud said yes are logged ("登录参数赋值错：",
// "登录反写数据库出错：") and the login goes on with what was set.
TLoginOutcome AttemptLogin(const TLoginForm &form);

// True once per program run, on the first showing of the login dialog: the automatic login, when the form's
// auto-login box is on, happens then and never again (not after a re-login).
bool TakeAutoLoginTurn();
// The main window's re-login: t_system's auto-login switch goes off, so the dialog never logs in by itself.
void DisableAutoLogin();

// The shop's printers from the cloud (getprinter) into t_Printer, matched by shop account and printer name.
struct TPrinterFetch {
    bool answered = false; // an answer with success "1" came
    int stored = 0;
    int failed = 0; // rows logged with "处理打印机信息出错：" and left as they were
};
TPrinterFetch FetchShopPrinters(const TLoginSnapshot &login);

// The logout request at the cashier desk's exit; the answer is not read.
void Logout(const TLoginSnapshot &login);

// The password re-entry before reports and settings.
bool PasswordMatches(const QString &typed);

// The password change dialog: the cloud first, then the local user row of login.UserCode.
struct TPasswordChange {
    enum TKind {
        Changed,            // "恭喜，修改密码成功！"
        NoNewPassword,      // "请输入新密码"
        CloudRefused,       // "更改密码错误" (also when the request failed)
        NoLocalUser,        // "错误，你登录出现问题！" (the cloud's password is changed already)
        OldPasswordDiffers, // "原密码输入错误！" (idem)
    };
    TKind kind = CloudRefused;
    QString message; // the text to show
};
TPasswordChange ChangePassword(const TLoginSnapshot &login, const QString &oldPassword, const QString &newPassword);
