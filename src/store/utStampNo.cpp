/*
 * Builds a stamp number from a prefix, the current time to the second and a random part drawn from
 * one generator that all callers share behind a mutex.
 */
#include "utStampNo.h"

#include "Clock.h"

#include <QMutex>

#include <random>

namespace {

int NextRandomPart() {
    static QMutex mutex;
    static std::mt19937 generator{std::random_device{}()};
    static std::uniform_int_distribution<int> part(1000, 9998);
    QMutexLocker lock(&mutex);
    return part(generator);
}

} // namespace

QString MakeStampNo(const QString &prefix) {
    return prefix + Now().toString(QStringLiteral("yyMMddHHmmss")) + QString::number(NextRandomPart());
}
