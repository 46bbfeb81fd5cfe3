/*
 * The picture button keeps the bytes of the last image it could read and shows them scaled into
 * 240 by 180. SaveDishPicture writes such bytes under a fresh stamp name, and DishPictureFile cuts
 * a stored name down to its last path part. ChoosePictureFile runs a touch-sized file chooser and
 * returns the picked path.
 */
#include "DishPicture.h"

#include "utFunctions.h"
#include "utStampNo.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace {
const QSize PictureSize(240, 180);
// A dish picture larger than this is no picture for a menu.
constexpr qint64 LargestPicture = 20 * 1024 * 1024;
} // namespace

TDishPictureButton::TDishPictureButton(QWidget *parent) : QPushButton(parent) {
    setObjectName(QStringLiteral("imgFood"));
    setAccessibleName(QStringLiteral("点击添加图片"));
    setIconSize(PictureSize);
    // The button is 256 by 196, 16 pixels more each way than the icon.
    setFixedSize(PictureSize + QSize(16, 16));
    setAutoDefault(false);
    showNothing();
}

bool TDishPictureButton::showFile(const QString &path) {
    QFile file(path);
    // The size test comes first so an oversized file is never read; a missing file has size 0 and
    // then fails to open.
    if (file.size() > LargestPicture || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer); // the format is read from the bytes, not from the file's name
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    // The raw file bytes are kept, not the scaled icon; on any failure above, the previous picture
    // and bytes stay.
    bytes_ = bytes;
    setIcon(QPixmap::fromImage(image.scaled(PictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    setText({});
    return true;
}

void TDishPictureButton::showNothing() {
    bytes_.clear();
    setIcon({});
    setText(QStringLiteral("点击添加图片"));
}

QString DishPictureFile(const QString &image) {
    // An address names its file last; a plain name never reaches outside the folder either.
    const QString name = image.section(QLatin1Char('/'), -1);
    // Example: "img/a.jpg" gives "a.jpg", ".." gives an empty name, and a trailing slash leaves an
    // empty last part.
    return name == QLatin1String("..") || name == QLatin1String(".") ? QString() : name;
}

QString SaveDishPicture(const QString &folder, const QByteArray &bytes) {
    QDir().mkpath(folder);
    QString name;
    // folder is joined without a separator, so it must end with one; new stamp names are drawn
    // until one is unused.
    do
        name = MakeStampNo(QStringLiteral("Img")) + QStringLiteral(".jpg");
    while (QFile::exists(folder + name));
    // QSaveFile writes aside and replaces only on commit, so a failed write leaves no partial
    // picture and returns an empty name.
    QSaveFile file(folder + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        WriteLog(QStringLiteral("保存菜品图片出错：") + file.errorString(), true);
        return {};
    }
    return name;
}

QString ChoosePictureFile(QWidget *parent) {
    QFileDialog chooser(parent, QStringLiteral("选择图片"),
                        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    chooser.setOption(QFileDialog::DontUseNativeDialog); // one look on every till, sized for a finger
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setNameFilters(
        {QStringLiteral("图片文件 (*.jpg *.jpeg *.png *.bmp *.gif)"), QStringLiteral("所有文件 (*)")});
    chooser.setViewMode(QFileDialog::List); // names in rows a finger can pick
    chooser.setLabelText(QFileDialog::LookIn, QStringLiteral("查找范围："));
    chooser.setLabelText(QFileDialog::FileName, QStringLiteral("文件名："));
    chooser.setLabelText(QFileDialog::FileType, QStringLiteral("文件类型："));
    chooser.setLabelText(QFileDialog::Accept, QStringLiteral("打开"));
    chooser.setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
    QList<QUrl> places;
    // Only places that exist are offered, while /media is added regardless.
    for (const auto where : {QStandardPaths::PicturesLocation, QStandardPaths::DesktopLocation,
                             QStandardPaths::DownloadLocation, QStandardPaths::HomeLocation})
        if (const QString folder = QStandardPaths::writableLocation(where); QDir(folder).exists())
            places << QUrl::fromLocalFile(folder);
    places << QUrl::fromLocalFile(QStringLiteral("/media")); // pictures brought on a USB stick
    chooser.setSidebarUrls(places);
    chooser.setStyleSheet(QStringLiteral("QWidget { font-size: 14pt; } QAbstractItemView::item { min-height: 44px; }"
                                         " QPushButton, QToolButton { min-height: 48px; min-width: 48px; }"));
    chooser.resize(1000, 660);
    if (chooser.exec() != QDialog::Accepted)
        return {};
    // value(0) yields an empty string when nothing is selected.
    return chooser.selectedFiles().value(0);
}
