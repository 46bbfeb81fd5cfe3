#pragma once

#include <QDateTime>
#include <QMutex>
#include <QString>

#include <atomic>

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
};

extern TSystemInfo SysInfo;

// Run modes chosen at login.
enum TLoginModel { lmCloudService = 0, lmCloudView = 1, lmLocalData = 2, lmLocalView = 3 };
