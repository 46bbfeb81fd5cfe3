/*
 * Builds a grid of non-focusing buttons and turns each click into synthetic key events sent to the
 * focused widget of the keypad's window. Character keys go through typeText, which maps the
 * character to a Qt key code. Backspace and clear send key codes straight through typeKey. The
 * capitals key rewrites the letter buttons' texts, and typeText sends the current text, so the
 * typed case follows it.
 */
#include "OnScreenKeypad.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPushButton>

namespace {
const QStringList kRows = {QStringLiteral("1234567890"), QStringLiteral("qwertyuiop"), QStringLiteral("asdfghjkl"),
                           QStringLiteral("zxcvbnm")};
const QStringList kNumberRows = {QStringLiteral("789"), QStringLiteral("456"), QStringLiteral("123"),
                                 QStringLiteral("0.")};
} // namespace

TOnScreenKeypad::TOnScreenKeypad(QWidget *parent, Layout layout) : QWidget(parent) {
    setObjectName(QStringLiteral("OnScreenKeypad"));
    setAccessibleName(QStringLiteral("屏幕键盘"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    QFont keyFont = font();
    keyFont.setPointSize(16);

    auto makeKey = [&](const QString &text) {
        auto *button = new QPushButton(text, this);
        button->setFocusPolicy(Qt::NoFocus); // the field being typed into keeps the focus
        button->setAutoDefault(false);
        button->setMinimumSize(kKeySize, kKeySize);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        button->setFont(keyFont);
        return button;
    };

    // Number pad: one grid column per key in rows 0 to 3, so backspace and clear sit in column 3.
    if (layout == Numbers) {
        for (int row = 0; row < kNumberRows.size(); ++row)
            for (int i = 0; i < kNumberRows.at(row).size(); ++i) {
                QPushButton *button = makeKey(kNumberRows.at(row).mid(i, 1));
                connect(button, &QPushButton::clicked, this, [this, button] { typeText(button->text()); });
                grid->addWidget(button, row, i);
            }
    }
    // Rows are offset by half a key (two grid columns per key), like a keyboard.
    for (int row = 0; layout == Letters && row < kRows.size(); ++row) {
        const QString &keys = kRows.at(row);
        for (int i = 0; i < keys.size(); ++i) {
            QPushButton *button = makeKey(keys.mid(i, 1));
            // Only letters are collected, so the capitals key leaves the digit row alone.
            if (keys.at(i).isLetter())
                letterKeys_.append(button);
            connect(button, &QPushButton::clicked, this, [this, button] { typeText(button->text()); });
            // Key i of row r spans columns r+2i and r+2i+1. The digit row covers columns 0 to 19,
            // the qwerty row 1 to 20 and the zxcvbnm row 3 to 16; backspace, clear and capitals
            // take columns 20 to 22 and 17 to 22.
            grid->addWidget(button, row, row + i * 2, 1, 2);
        }
    }
    QPushButton *backspace = makeKey(QStringLiteral("退格"));
    // Held down, backspace clicks repeatedly and deletes one character per repeat.
    backspace->setAutoRepeat(true);
    connect(backspace, &QPushButton::clicked, this, [this] { typeKey(Qt::Key_Backspace); });
    grid->addWidget(backspace, 0, layout == Letters ? 20 : 3, 1, layout == Letters ? 3 : 1);
    QPushButton *clear = makeKey(QStringLiteral("清空"));
    // Clearing relies on the field treating Ctrl+A as select-all before the backspace.
    connect(clear, &QPushButton::clicked, this, [this] {
        typeKey(Qt::Key_A, Qt::ControlModifier); // select all, then delete it
        typeKey(Qt::Key_Backspace);
    });
    grid->addWidget(clear, layout == Letters ? 2 : 1, layout == Letters ? 20 : 3, 1, layout == Letters ? 3 : 1);
    // The number pad ends here, with no capitals key and default column widths.
    if (layout == Numbers)
        return;
    QPushButton *shift = makeKey(QStringLiteral("大写"));
    shift->setCheckable(true);
    connect(shift, &QPushButton::toggled, this, &TOnScreenKeypad::setCapitals);
    grid->addWidget(shift, 3, 17, 1, 6);
    // Half-key columns of one width, so that every letter and digit key is the same size.
    for (int column = 0; column < grid->columnCount(); ++column) {
        grid->setColumnMinimumWidth(column, kKeySize / 2);
        grid->setColumnStretch(column, 1);
    }
}

QPushButton *TOnScreenKeypad::key(const QString &text) const {
    // Matches each child button's current text, so with capitals on the letter keys are found as
    // "A", not "a".
    for (QPushButton *button : findChildren<QPushButton *>())
        if (button->text() == text)
            return button;
    return nullptr;
}

QWidget *TOnScreenKeypad::target() const {
    QWidget *focused = window()->focusWidget();
    // Focus inside the keypad itself is ignored; with no focused field the keys do nothing.
    return focused && focused != this && !isAncestorOf(focused) ? focused : nullptr;
}

void TOnScreenKeypad::typeText(const QString &text) {
    const QChar c = text.at(0);
    // Maps "b" or "B" to Qt::Key_B and "7" to Qt::Key_7; anything else, here only ".", maps to
    // Qt::Key_Period. The text argument carries the case.
    const int key = c.isLetter()  ? Qt::Key_A + (c.toUpper().unicode() - 'A')
                    : c.isDigit() ? Qt::Key_0 + (c.unicode() - '0')
                                  : Qt::Key_Period;
    typeKey(key, Qt::NoModifier, text);
}

void TOnScreenKeypad::typeKey(int key, Qt::KeyboardModifiers modifiers, const QString &text) {
    QWidget *field = target();
    if (!field)
        return;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    // Sent synchronously, press then release, as a physical key would arrive; both events live on
    // the stack.
    QApplication::sendEvent(field, &press);
    QApplication::sendEvent(field, &release);
}

void TOnScreenKeypad::setCapitals(bool on) {
    capitals_ = on;
    for (QPushButton *button : std::as_const(letterKeys_))
        button->setText(on ? button->text().toUpper() : button->text().toLower());
}
