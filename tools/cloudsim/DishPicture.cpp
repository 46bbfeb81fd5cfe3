/*
 * Generates a JPEG dish picture from the dish id and caches it for the life of the process.
 * PaintPlate seeds its generator from the id, so an id always gets the same background, plate and
 * food blobs; DishPicture paints each id once under a mutex and then returns the stored bytes.
 */
#include "DishPicture.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <map>
#include <mutex>

namespace {

QByteArray PaintPlate(qint64 dishId) {
    // The id times a fixed constant, cut to 32 bits, is the seed, so a picture repeats across
    // calls and restarts.
    QRandomGenerator random(quint32(dishId * 2654435761u));
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(random.bounded(360), 60, 200));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(190, 190, 190), 3));
    painter.setBrush(QColor(250, 250, 245));
    painter.drawEllipse(QRect(40, 20, 240, 200));
    painter.setPen(Qt::NoPen);
    const int pieces = 4 + random.bounded(6);
    const int hue = random.bounded(360);
    for (int i = 0; i < pieces; ++i) {
        painter.setBrush(
            QColor::fromHsv((hue + random.bounded(60)) % 360, 150 + random.bounded(100), 150 + random.bounded(100)));
        painter.drawEllipse(QPoint(110 + random.bounded(100), 80 + random.bounded(80)), 18 + random.bounded(22),
                            14 + random.bounded(18));
    }
    painter.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return jpeg;
}

} // namespace

QByteArray DishPicture(qint64 dishId) {
    static std::mutex mutex;
    static std::map<qint64, QByteArray> painted;
    // The lock is held while painting, so simultaneous first requests for one id paint it once,
    // but they also stall requests for other ids.
    std::lock_guard lock(mutex);
    auto found = painted.find(dishId);
    if (found == painted.end())
        found = painted.emplace(dishId, PaintPlate(dishId)).first;
    return found->second;
}
