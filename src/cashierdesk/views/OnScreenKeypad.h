#pragma once

#include <QList>
#include <QWidget>

class QPushButton;

// The on-screen keypad of a touch till: digits, letters (with a capitals key), "退格" and "清空", each key large
// enough for a finger. A key press types into the field that has the focus in the keypad's window, as a key on a
// keyboard would; the keys never take the focus themselves. Each key is a button named by its visible text.
class TOnScreenKeypad : public QWidget {
    Q_OBJECT
public:
    // Letters and digits, or a number pad for amounts (digits, ".", "退格", "清空").
    enum Layout { Letters, Numbers };

    explicit TOnScreenKeypad(QWidget *parent = nullptr, Layout layout = Letters);

    // The key showing text ("7", "a", "退格", ...), or nullptr.
    QPushButton *key(const QString &text) const;
    bool capitals() const { return capitals_; }

    // Smallest side of a key in pixels.
    static constexpr int kKeySize = 56;

private:
    void typeText(const QString &text);
    void typeKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = {});
    void setCapitals(bool on);
    QWidget *target() const;

    QList<QPushButton *> letterKeys_;
    bool capitals_ = false;
};
