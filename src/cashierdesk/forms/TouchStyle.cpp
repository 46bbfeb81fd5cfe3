/*
 * Small helpers that give widgets touch-friendly sizes and open an on-screen keypad when a field
 * gains focus.
 */
#include "TouchStyle.h"

#include <QEvent>
#include <QPushButton>

namespace {

class TKeypadOpener : public QObject {
public:
    // Parented to the field, so the filter is deleted along with it; the keypad is only ever shown
    // here, never hidden.
    TKeypadOpener(QWidget *field, QWidget *keypad) : QObject(field), keypad_(keypad) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::FocusIn)
            keypad_->show();
        // The event is passed on unchanged, so the field still takes the focus.
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *keypad_;
};

} // namespace

QFont TouchFont(QFont font, int pointSize) {
    font.setPointSize(pointSize);
    return font;
}

QPushButton *TouchButton(const QString &text, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setMinimumSize(120, kTouchTarget);
    button->setAutoDefault(false);
    return button;
}

void ShowKeypadOnFocus(QWidget *field, QWidget *keypad) {
    field->installEventFilter(new TKeypadOpener(field, keypad));
}
