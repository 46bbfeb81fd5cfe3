#pragma once

#include <QMap>
#include <QString>

// The station folder and its settings file dukapo.ini, read through one typed accessor.
// A missing file or key means the default.
struct TStationSettings {
    QString loginUrl = QStringLiteral("http://127.0.0.1:8086/login.php");
    QString syncUrl = QStringLiteral("http://127.0.0.1:8086/syn.php");
    QString salt = DefaultSalt();
    int timeoutMs = 10000;
    // An answer of the cloud larger than this many MB counts as a failed request.
    int maxAnswerMb = 64;
    int networkPort = 9100;
    // A bill or kitchen ticket that has waited longer than this many seconds for paper is reported: a warning in
    // the service desk's tray, the cashier desk's printer pane in its error state.
    int alertAfterSecs = 60;
    bool showWarnings = true;
    // The service desk shows its window at start instead of only its tray icon (demonstrations, tills without
    // a notification area).
    bool showServiceWindow = false;
    // Port name ("COM1".."COM10", "LPT1", "LPT2", "BYUSB-1") -> device file.
    QMap<QString, QString> portDevices = DefaultPortDevices();

    // Device behind a port name; empty when the name is none of the known ports.
    QString portDevice(const QString &portName) const;

    static QString DefaultSalt();
    static QMap<QString, QString> DefaultPortDevices();
    // Reads folder + "dukapo.ini"; defaults for whatever is missing.
    static TStationSettings Load(const QString &stationFolder);
};

// The station folder: $DUKAPO_HOME, else the folder of the program file; always ends with "/".
QString StationFolder();

// Settings of the current station folder, read on first use.
const TStationSettings &Settings();
// Reads dukapo.ini of the current station folder again (after DUKAPO_HOME changed, or the file).
void ReloadSettings();
