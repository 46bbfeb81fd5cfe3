#pragma once

#include <QString>

// What the login dialog sends: the fields as the staff filled them.
struct TLoginForm {
    QString account;
    QString password;
    int mode = 0;
    bool savePass = false;
    bool autoLogin = false;
};

// How one login attempt ended.
struct TLoginOutcome {
    enum TKind {
        NoAnswer, // no answer, or one without "success": nothing written
        Refused,  // the cloud refused: msg says why
        LoggedIn, // SysInfo and t_system hold the login
    };
    TKind kind = NoAnswer;
    QString msg;
    bool masterDataMissing = false; // a new till: the shop's rooms and dishes are still to be fetched
};

// One login against the cloud, with the printer claim after every attempt that reached it. Blocking: runs on a
// worker, never on the screen's thread. Writes nothing to the screen.
TLoginOutcome AttemptLogin(const TLoginForm &form);
