/*
 * Reads dukapo.ini from the station folder into a TStationSettings value, starting from the field
 * defaults and replacing each one whose key is present. Settings() builds one shared record on
 * first use under a mutex. ReloadSettings() builds a new record, so references taken earlier keep
 * showing the values they were read with.
 */
#include "StationSettings.h"

#include "PrivateFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QSettings>

QString TStationSettings::DefaultSalt() {
    return QStringLiteral("Qh7#pX2m!Lr9$Wc4@Tz6&Nb8*Kd3^");
}

QMap<QString, QString> TStationSettings::DefaultPortDevices() {
    QMap<QString, QString> devices;
    // COMn maps to /dev/ttyS(n-1): COM1 goes to /dev/ttyS0 and COM10 to /dev/ttyS9.
    for (int i = 1; i <= 10; ++i)
        devices.insert(QStringLiteral("COM%1").arg(i), QStringLiteral("/dev/ttyS%1").arg(i - 1));
    devices.insert(QStringLiteral("LPT1"), QStringLiteral("/dev/lp0"));
    devices.insert(QStringLiteral("LPT2"), QStringLiteral("/dev/lp1"));
    devices.insert(QStringLiteral("BYUSB-1"), QStringLiteral("/dev/usb/lp0"));
    return devices;
}

QString TStationSettings::portDevice(const QString &portName) const {
    // The lookup is trimmed and upper-cased, so " com3 " finds /dev/ttyS2, and an unknown name
    // gives an empty string.
    return portDevices.value(portName.trimmed().toUpper());
}

TStationSettings TStationSettings::Load(const QString &stationFolder) {
    TStationSettings s;
    const QString file = QDir(stationFolder).filePath(QStringLiteral("dukapo.ini"));
    // It holds the signature salt of the cloud requests: readable by this user only.
    KeepPrivate(file);
    QSettings ini(file, QSettings::IniFormat);
    s.loginUrl = ini.value(QStringLiteral("cloud/login_url"), s.loginUrl).toString();
    s.syncUrl = ini.value(QStringLiteral("cloud/sync_url"), s.syncUrl).toString();
    s.salt = ini.value(QStringLiteral("cloud/salt"), s.salt).toString();
    s.timeoutMs = ini.value(QStringLiteral("cloud/timeout_ms"), s.timeoutMs).toInt();
    s.maxAnswerMb = ini.value(QStringLiteral("cloud/max_answer_mb"), s.maxAnswerMb).toInt();
    s.networkPort = ini.value(QStringLiteral("printing/network_port"), s.networkPort).toInt();
    s.alertAfterSecs = ini.value(QStringLiteral("printing/alert_after_s"), s.alertAfterSecs).toInt();
    s.showWarnings = ini.value(QStringLiteral("ui/show_warnings"), s.showWarnings).toBool();
    s.showServiceWindow = ini.value(QStringLiteral("ui/show_service_window"), s.showServiceWindow).toBool();
    // Only the ports of the default map are read, each from printing/<port> such as printing/COM3;
    // any other port names in the file are ignored.
    for (auto it = s.portDevices.begin(); it != s.portDevices.end(); ++it)
        it.value() = ini.value(QStringLiteral("printing/") + it.key(), it.value()).toString();
    // Zero, negative or unreadable values fall back to the defaults; for example, toInt gives 0
    // for "abc", so the timeout becomes 10000.
    if (s.timeoutMs <= 0)
        s.timeoutMs = 10000;
    if (s.maxAnswerMb <= 0)
        s.maxAnswerMb = 64;
    if (s.alertAfterSecs <= 0)
        s.alertAfterSecs = 60;
    return s;
}

QString StationFolder() {
    // An empty DUKAPO_HOME counts as unset.
    QString folder = qEnvironmentVariable("DUKAPO_HOME");
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    folder = QDir::fromNativeSeparators(folder);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

namespace {
QMutex settingsMutex;
TStationSettings *currentSettings = nullptr;
} // namespace

const TStationSettings &Settings() {
    QMutexLocker lock(&settingsMutex);
    if (!currentSettings)
        currentSettings = new TStationSettings(TStationSettings::Load(StationFolder()));
    return *currentSettings;
}

void ReloadSettings() {
    QMutexLocker lock(&settingsMutex);
    // The old record stays alive: a worker thread may still hold a reference to it.
    currentSettings = new TStationSettings(TStationSettings::Load(StationFolder()));
}
