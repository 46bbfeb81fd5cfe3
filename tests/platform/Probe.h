#pragma once

#include "ProbeCodes.h"
#include "TestSupport.h"

// platform_probe on a station: holds the lock of program and listens under caption.
class TProbe : public TChildProgram {
public:
    TProbe(const QString &station, const QString &program, const QString &caption, const QStringList &extra = {})
        : TChildProgram(BinPath(QStringLiteral("platform_probe")),
                        QStringList{QStringLiteral("--program"), program, QStringLiteral("--caption"), caption} + extra,
                        station) {}

    // True once the probe holds its lock and listens.
    bool ready() { return waitForOutput(QStringLiteral("serving")); }

    // Waits for the probe to end on its own; true when it did.
    bool ended() { return process().state() == QProcess::NotRunning || process().waitForFinished(20000); }

    // The exit code of a probe that ended normally; -1 when it was killed by a signal or still runs.
    int exitCode() {
        if (!ended() || process().exitStatus() != QProcess::NormalExit)
            return -1;
        return process().exitCode();
    }
};
