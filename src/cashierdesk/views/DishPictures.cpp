/*
 * Caches decoded dish pictures by file name in three tables: ready_ holds decoded pixmaps,
 * pending_ marks decodes in flight, and failed_ marks files that are missing or unreadable.
 * picture() and prefetch() both go through request(), which decodes on the global thread pool. The
 * result returns through the application's event queue to deliver(), which fills ready_ or failed_
 * and emits pictureReady.
 */
#include "DishPictures.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>

namespace {

QPixmap PlainDefault() {
    QPixmap plain(TDishPictures::DecodeSize());
    plain.fill(QColor(230, 236, 242));
    return plain;
}

// Reads a picture file at the panel's size; a null image when it is missing or cannot be read.
QImage Decode(const QString &path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid())
        reader.setScaledSize(full.scaled(TDishPictures::DecodeSize(), Qt::KeepAspectRatioByExpanding).boundedTo(full));
    return reader.read();
}

} // namespace

TDishPictures::TDishPictures(const QString &folder, const QString &defaultPicture, QObject *parent)
    : QObject(parent), folder_(folder) {
    const QImage picture = Decode(defaultPicture);
    // A default picture that fails to decode is replaced by a plain light pixmap of DecodeSize.
    default_ = picture.isNull() ? PlainDefault() : QPixmap::fromImage(picture);
}

QPixmap TDishPictures::picture(const QString &fileName) {
    if (fileName.isEmpty())
        return default_;
    if (const auto found = ready_.constFind(fileName); found != ready_.constEnd())
        return *found;
    request(fileName);
    return default_;
}

void TDishPictures::prefetch(const QStringList &fileNames) {
    for (const QString &fileName : fileNames)
        if (!fileName.isEmpty() && !ready_.contains(fileName))
            request(fileName);
}

void TDishPictures::request(const QString &fileName) {
    // A file is requested at most once while pending and never again after failing; callers filter
    // out ready files.
    if (failed_.contains(fileName) || pending_.contains(fileName))
        return;
    const QString path = folder_ + fileName;
    // A missing file is marked failed at once, without using a worker.
    if (!QFileInfo::exists(path)) {
        failed_.insert(fileName, true);
        return;
    }
    pending_.insert(fileName, true);
    // The worker captures only values and a guarded pointer; the tables change only in deliver, on
    // the receiving thread.
    QPointer<TDishPictures> self(this);
    QThreadPool::globalInstance()->start([self, fileName, path] {
        const QImage image = Decode(path);
        // Delivered on the screen's thread, where the cache may have gone meanwhile.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, fileName, image] {
                if (self)
                    self->deliver(fileName, image);
            },
            Qt::QueuedConnection);
    });
}

void TDishPictures::deliver(const QString &fileName, const QImage &image) {
    // The pending mark is cleared first; the file then sits in ready_ or failed_, so it is not
    // requested again.
    pending_.remove(fileName);
    if (image.isNull()) {
        failed_.insert(fileName, true);
        return;
    }
    ready_.insert(fileName, QPixmap::fromImage(image));
    emit pictureReady(fileName);
}
