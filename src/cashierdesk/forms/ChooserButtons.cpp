/*
 * Makes a button at least 150 by 64 with 15-point text, not auto-default.
 */
#include "ChooserButtons.h"

QPushButton *MakeChooserButton(const QString &text, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setMinimumSize(150, 64);
    QFont font = button->font();
    font.setPointSize(15);
    button->setFont(font);
    button->setAutoDefault(false);
    return button;
}
