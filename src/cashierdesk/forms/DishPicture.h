#pragma once

#include <QByteArray>
#include <QPushButton>

// The dish picture of the dish editor, also its button "点击添加图片". It holds the bytes of the picture shown, so
// that a copy keeps the picture's own format whatever its file was called.
class TDishPictureButton : public QPushButton {
    Q_OBJECT
public:
    explicit TDishPictureButton(QWidget *parent = nullptr);

    // Shows the picture of a file; false (the picture shown stays) when the file cannot be read as a picture.
    bool showFile(const QString &path);
    // Shows no picture, only the button's text.
    void showNothing();
    // The bytes of the picture shown; empty when none is.
    const QByteArray &bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

// The picture file a dish's image column names under the pictures folder: for an address, the part after its last
// "/" (a name never leads out of the folder); "" when there is none.
QString DishPictureFile(const QString &image);

// Writes the bytes under folder as a new file "Img" + time stamp + random + ".jpg" and returns its name; "" when it
// could not be written (logged).
QString SaveDishPicture(const QString &folder, const QByteArray &bytes);

// Lets the staff pick a picture file: a chooser with large rows and buttons, starting in the pictures folder of the
// user; "" when nothing was chosen.
QString ChoosePictureFile(QWidget *parent);
