#include "utSystemConst.h"

TSystemInfo SysInfo;

QDateTime TSystemInfo::syndate() const {
    const qint64 ms = syndateMs.get();
    return ms == 0 ? QDateTime() : QDateTime::fromMSecsSinceEpoch(ms);
}

void TSystemInfo::setSyndate(const QDateTime &value) {
    syndateMs = value.isValid() ? value.toMSecsSinceEpoch() : 0;
}
