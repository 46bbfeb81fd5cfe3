/*
 * Stores a finished job as three sibling files on one base name built from the port, the sequence
 * and the clock's time: raw bytes, decoded text and rendered picture. Every save is attempted even
 * when an earlier one fails, and the failures are joined with "; " into one message.
 */
#include "JobFiles.h"

#include <QBuffer>
#include <QDir>
#include <QSaveFile>

namespace vprinter {

namespace {

// Empty on success, else "path: reason"; QSaveFile commits only after the full write, so a short
// or failed write leaves no partial file.
QString saveFile(const QString &path, const QByteArray &content) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    return {};
}

QByteArray png(const QImage &image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

JobFiles::JobFiles(const QString &dir, std::function<QDateTime()> clock) : dir_(dir), clock_(std::move(clock)) {}

JobFiles::Result JobFiles::write(quint16 port, int sequence, const escposview::Job &job, int paperDots) const {
    // The sequence is zero-padded to at least four digits: port 9100, sequence 7 gives
    // 9100-0007-<time>.
    const QString base = QDir(dir_).filePath(QStringLiteral("%1-%2-%3")
                                                 .arg(port)
                                                 .arg(sequence, 4, 10, QLatin1Char('0'))
                                                 .arg(clock_().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"))));
    Result result{base + QStringLiteral(".txt"), {}};
    const QString errors[] = {
        saveFile(base + QStringLiteral(".bin"), job.raw),
        saveFile(result.txtPath,
                 job.lines.isEmpty() ? QByteArray() : (escposview::toText(job) + QLatin1Char('\n')).toUtf8()),
        saveFile(base + QStringLiteral(".png"), png(escposview::render(job, paperDots))),
    };
    for (const QString &error : errors)
        if (!error.isEmpty())
            result.error += (result.error.isEmpty() ? QString() : QStringLiteral("; ")) + error;
    return result;
}

} // namespace vprinter
