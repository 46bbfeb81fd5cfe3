#pragma once

#include <QDateTime>
#include <QMutex>
#include <QRecursiveMutex>
#include <QString>

#include <atomic>
#include <functional>

// A text field that worker threads may read while the main thread replaces it.
class TSharedText {
public:
    TSharedText() = default;
    TSharedText(const TSharedText &other) : value_(other.get()) {}
    TSharedText &operator=(const TSharedText &other) { return *this = other.get(); }
    TSharedText &operator=(const QString &value) {
        QMutexLocker lock(&mutex_);
        value_ = value;
        return *this;
    }
    QString get() const {
        QMutexLocker lock(&mutex_);
        return value_;
    }
    operator QString() const { return get(); }
    bool isEmpty() const { return get().isEmpty(); }

private:
    mutable QMutex mutex_;
    QString value_;
};

// A number or switch field, safe to read from any thread.
template <typename T> class TSharedValue {
public:
    TSharedValue(T value = T()) : value_(value) {}
    TSharedValue(const TSharedValue &other) : value_(other.get()) {}
    TSharedValue &operator=(const TSharedValue &other) { return *this = other.get(); }
    TSharedValue &operator=(T value) {
        value_.store(value);
        return *this;
    }
    T get() const { return value_.load(); }
    operator T() const { return get(); }

private:
    std::atomic<T> value_;
};

// Run modes chosen at login.
enum TLoginModel { lmCloudService = 0, lmCloudView = 1, lmLocalData = 2, lmLocalView = 3 };

// The login values a worker thread needs, copied in one piece when the worker is made: it keeps them for its
// life, whatever a later login or reload puts into SysInfo.
struct TLoginSnapshot {
    QString Url;      // signed prefix of the sync endpoint, ends with "&a="
    QString LoginURL; // signed prefix of the login endpoint
    QString UUID;
    QString UserCode;
    QString UserName;
    QString admin; // the shop account: uid of the shop's actions
    int LoginModel = lmCloudService;
    bool AUTOPRTBILL = false;
    bool AUTOPRTCOOKBILL = false;
    int wlog = 0;

    bool operator==(const TLoginSnapshot &) const = default;
};

// Who is logged in, where the station lives, how to reach the cloud and how to print.
// One instance per program: SysInfo.
class TSystemInfo {
public:
    TSharedText VerType;
    TSharedText VerCode;
    TSharedText NewVer;
    TSharedText NewVerPath;
    TSharedText NewVerDesc;
    TSharedText sysCompile;
    TSharedText UUID;
    TSharedText Url;
    TSharedText LoginURL;
    TSharedText CompanyName;
    TSharedText UserCode;
    TSharedText PassWord;
    TSharedText UserName;
    TSharedText Tel;
    TSharedText Fax;
    TSharedText Image;
    TSharedText Memo;
    TSharedText Address;
    TSharedText Path; // the station folder, always ending with "/"
    TSharedValue<qint64> syndateMs{0};
    TSharedValue<bool> SHOWWARING{false};
    TSharedValue<bool> AUTOPRTBILL{false};
    TSharedValue<bool> AUTOPRTCOOKBILL{false};
    TSharedValue<int> FONTWIDTH{0};
    TSharedValue<int> FONTHIGH{0};
    TSharedText admin;
    TSharedText gil;
    TSharedValue<int> LoginModel{0};
    TSharedValue<int> InnLoginCnt{0};
    TSharedValue<int> CleanMins{0};
    TSharedValue<int> wlog{0};
    TSharedValue<bool> SavePass{false};
    TSharedValue<bool> AutoLogin{false};
    TSharedValue<bool> autoClean{false};

    QDateTime syndate() const;
    void setSyndate(const QDateTime &value);

    // The login values as one consistent copy: never half of one login and half of the next.
    TLoginSnapshot Login() const;
    // Runs change while the login values are locked, so that Login() sees all of it or none of it. Every code
    // that replaces several login values at once (a login, the service desk's reload, the signed prefix) does
    // it inside ChangeLogin. change may call ChangeLogin or Login again.
    void ChangeLogin(const std::function<void()> &change);

private:
    mutable QRecursiveMutex loginLock_;
};

extern TSystemInfo SysInfo;

// SysInfo.Login(): what a worker is handed when it is made.
TLoginSnapshot CurrentLogin();
