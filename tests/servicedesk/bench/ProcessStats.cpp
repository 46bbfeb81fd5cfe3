#include "ProcessStats.h"

#include <QFile>
#include <QList>

#include <unistd.h>

namespace {

QByteArray ProcFile(qint64 pid, const char *name) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 ResidentKb(qint64 pid) {
    for (const QByteArray &line : ProcFile(pid, "status").split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

qint64 CpuTicks(qint64 pid) {
    // The program's name, in brackets, may hold blanks: the fields are counted from after its closing bracket,
    // where the state (field 3) comes first; utime and stime are fields 14 and 15.
    const QByteArray stat = ProcFile(pid, "stat");
    const qsizetype nameEnd = stat.lastIndexOf(')');
    if (nameEnd < 0)
        return -1;
    const QList<QByteArray> fields = stat.mid(nameEnd + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return fields[11].toLongLong() + fields[12].toLongLong();
}

} // namespace

TProcessSample SampleProcess(qint64 pid) {
    return {ResidentKb(pid), CpuTicks(pid)};
}

double CpuTicksPerSecond() {
    return double(sysconf(_SC_CLK_TCK));
}
