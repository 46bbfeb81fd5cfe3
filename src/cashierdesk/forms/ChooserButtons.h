#pragma once

#include <QPushButton>

// A large button of the choosers, made for a finger.
QPushButton *MakeChooserButton(const QString &text, QWidget *parent);
