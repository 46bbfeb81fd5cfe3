#include "ServiceDeskWatch.h"

#include "StopChannel.h"

#include <QCoreApplication>
#include <QProcess>

bool ServiceDeskRunning() {
    // The service desk of this station answers on its window's channel (a note it ignores); a DUKAPOSVR of another
    // station folder on the same machine does not count, and a desk that hangs still answers from its listener.
    return PostMessageByCaption(ServiceDeskCaption(), QStringLiteral("watchdog"));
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
