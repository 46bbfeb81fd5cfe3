#pragma once

#include "EscPosDecoder.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace vprinter {

// Writes each finished job as DIR/<port>-<seq>-<yyyyMMdd-HHmmss-zzz> .bin (the bytes), .txt (toText) and
// .png (the picture). Every file appears complete or not at all.
class JobFiles {
public:
    JobFiles(const QString &dir, std::function<QDateTime()> clock);

    struct Result {
        QString txtPath;
        QString error; // empty when all three files were written
    };
    Result write(quint16 port, int sequence, const escposview::Job &job, int paperDots) const;

private:
    QString dir_;
    std::function<QDateTime()> clock_;
};

} // namespace vprinter
