#include "ServiceDeskWatch.h"

#include "ProcessList.h"

#include <QCoreApplication>
#include <QProcess>

bool ServiceDeskRunning() {
    return IsProcessRunning(QStringLiteral("DUKAPOSVR.exe"));
}

QString ServiceDeskProgram() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/DUKAPOSVR");
}

bool StartServiceDesk() {
    QProcess process;
    process.setProgram(ServiceDeskProgram());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}
