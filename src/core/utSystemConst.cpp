/*
 * Defines the program's one SysInfo, keeps its sync date as milliseconds, and copies the login
 * fields under the recursive lock that ChangeLogin holds while a change runs.
 */
#include "utSystemConst.h"

TSystemInfo SysInfo;

QDateTime TSystemInfo::syndate() const {
    const qint64 ms = syndateMs.get();
    return ms == 0 ? QDateTime() : QDateTime::fromMSecsSinceEpoch(ms);
}

void TSystemInfo::setSyndate(const QDateTime &value) {
    // An invalid date is stored as 0, which syndate() reads back as an invalid QDateTime.
    syndateMs = value.isValid() ? value.toMSecsSinceEpoch() : 0;
}

TLoginSnapshot TSystemInfo::Login() const {
    QMutexLocker lock(&loginLock_);
    TLoginSnapshot login;
    login.Url = Url;
    login.LoginURL = LoginURL;
    login.UUID = UUID;
    login.UserCode = UserCode;
    login.UserName = UserName;
    login.admin = admin;
    login.LoginModel = LoginModel;
    login.AUTOPRTBILL = AUTOPRTBILL;
    login.AUTOPRTCOOKBILL = AUTOPRTCOOKBILL;
    login.wlog = wlog;
    return login;
}

void TSystemInfo::ChangeLogin(const std::function<void()> &change) {
    QMutexLocker lock(&loginLock_);
    change();
}

TLoginSnapshot CurrentLogin() {
    return SysInfo.Login();
}
