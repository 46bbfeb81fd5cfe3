#pragma once

#include <QString>

class QLabel;
class QWidget;

// The header band at the top of a dialog of the cashier desk: large white text on the desk's blue, named labHeader.
QLabel *HeaderBand(const QString &text, QWidget *dialog);
