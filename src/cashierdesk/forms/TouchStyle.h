#pragma once

#include <QFont>
#include <QString>

class QPushButton;
class QWidget;

// Sizes for a touch screen at a busy counter: a button a finger can hit, text readable at arm's length.
constexpr int kTouchTarget = 56;

// The font at a size readable at arm's length.
QFont TouchFont(QFont font, int pointSize = 14);
// A push button at least kTouchTarget high.
QPushButton *TouchButton(const QString &text, QWidget *parent);

// Shows the on-screen keypad once the field takes the focus (a touch on it), so the field can be typed into
// without a keyboard.
void ShowKeypadOnFocus(QWidget *field, QWidget *keypad);
