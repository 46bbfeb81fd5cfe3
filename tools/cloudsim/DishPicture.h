#pragma once

#include <QByteArray>
#include <QString>

// A JPEG picture of a plate for the dish with this id: the same id gives the same picture.
QByteArray DishPicture(qint64 dishId);
