#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>

// The dish pictures of the ordering screen: each file is decoded once, on a worker, at the size a panel shows it,
// and kept; until then, and for a file that is missing or unreadable, the default picture stands in.
class TDishPictures : public QObject {
    Q_OBJECT
public:
    // folder: where the picture files are (images/); defaultPicture: the file of the stand-in picture.
    TDishPictures(const QString &folder, const QString &defaultPicture, QObject *parent = nullptr);

    // The picture of a file name under the folder, or the default picture; asks for the decoding the first time.
    QPixmap picture(const QString &fileName);
    // Asks for the decoding of files that will show soon.
    void prefetch(const QStringList &fileNames);
    const QPixmap &defaultPicture() const { return default_; }
    // Files decoded so far (ready or unreadable).
    int decodedCount() const { return int(ready_.size() + failed_.size()); }

    // Size at which pictures are decoded: a panel's picture on a full-HD screen.
    static QSize DecodeSize() { return {240, 180}; }

signals:
    // A picture became ready: the panels showing it repaint.
    void pictureReady(const QString &fileName);

private:
    void request(const QString &fileName);
    void deliver(const QString &fileName, const QImage &image);

    QString folder_;
    QPixmap default_;
    QHash<QString, QPixmap> ready_;
    QHash<QString, bool> failed_;
    QHash<QString, bool> pending_;
};
