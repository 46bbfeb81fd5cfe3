/*
 * Shows a list of dishes on a fixed page of 18 button panels and turns touches into dishPicked.
 * TDishGrid owns the dish list and the index of the first shown dish. showPage points each panel
 * at an element of that list or at nothing, and asks TDishPictures to decode upcoming pictures.
 * Panels paint themselves from the picture cache. The cache's pictureReady signal is passed to
 * every panel, and only a panel showing that file repaints.
 */
#include "DishGrid.h"

#include "DishPictures.h"

#include <QGridLayout>
#include <QPainter>
#include <QWheelEvent>

namespace {

const QColor kPanelFill(166, 203, 240);
const QColor kPanelFrame(97, 165, 146);

QFont PanelFont(const QFont &base, bool bold) {
    QFont font = base;
    font.setPointSize(12);
    font.setBold(bold);
    return font;
}

} // namespace

TDishPanel::TDishPanel(TDishPictures *pictures, QWidget *parent) : QAbstractButton(parent), pictures_(pictures) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QSizePolicy policy = sizePolicy();
    // Keeps the grid cells in place when an empty panel is hidden, so a short last page does not
    // stretch its remaining panels.
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
    setMinimumSize(120, 120);
    setFocusPolicy(Qt::NoFocus);
}

void TDishPanel::setDish(const TDish *dish) {
    dish_ = dish;
    setVisible(dish != nullptr);
    setText(dish ? dish->foodname : QString());
    setAccessibleDescription(dish ? priceText() : QString());
    update();
}

QString TDishPanel::priceText() const {
    // Uses the price of the first portion, formatted by toFixed2.
    return dish_ ? QStringLiteral("单价：") + dish_->portions.first().price.toFixed2() : QString();
}

void TDishPanel::pictureReady(const QString &fileName) {
    if (dish_ && dish_->pictureFile() == fileName)
        update();
}

void TDishPanel::paintEvent(QPaintEvent *) {
    if (!dish_)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), isDown() ? kPanelFill.darker(115) : kPanelFill);
    painter.setPen(kPanelFrame);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    // The picture runs from (5,5) to (width-10, height-60). At the 120x120 minimum that is 5..110
    // across and 5..60 down, leaving the bottom band for name and price.
    const QRect picture(QPoint(5, 5), QPoint(width() - 10, height() - 60));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // On a cache miss picture() returns the default and starts a decode; the later pictureReady
    // triggers the repaint.
    painter.drawPixmap(picture, pictures_->picture(dish_->pictureFile()));

    const QFont nameFont = PanelFont(font(), true);
    const int nameTop = picture.bottom() + 10;
    const int nameHeight = QFontMetrics(nameFont).height();
    painter.setFont(nameFont);
    painter.setPen(Qt::blue);
    painter.drawText(QRect(15, nameTop, width() - 20, nameHeight), Qt::AlignLeft | Qt::AlignTop,
                     QFontMetrics(nameFont).elidedText(dish_->foodname, Qt::ElideRight, width() - 20));
    painter.setFont(PanelFont(font(), false));
    painter.setPen(Qt::red);
    // The price line sits one name height plus 5 pixels below the name, in the regular weight.
    painter.drawText(QRect(15, nameTop + nameHeight + 5, width() - 20, nameHeight), Qt::AlignLeft | Qt::AlignTop,
                     priceText());
}

TDishGrid::TDishGrid(TDishPictures *pictures, QWidget *parent) : QWidget(parent), pictures_(pictures) {
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int place = 0; place < PageSize; ++place) {
        auto *panel = new TDishPanel(pictures, this);
        layout->addWidget(panel, place / Columns, place % Columns);
        connect(panel, &QAbstractButton::clicked, this, [this, panel] {
            // A panel with no dish, or with a nameless dish, emits nothing.
            if (panel->dish() && !panel->dish()->foodname.isEmpty())
                emit dishPicked(*panel->dish());
        });
        // The index in panels_ equals the place in the grid.
        panels_.append(panel);
    }
    connect(pictures, &TDishPictures::pictureReady, this, [this](const QString &fileName) {
        for (TDishPanel *panel : std::as_const(panels_))
            panel->pictureReady(fileName);
    });
    showPage();
}

void TDishGrid::setDishes(const QList<TDish> &dishes) {
    // Panels hold pointers into dishes_, and this assignment invalidates them. The showPage below
    // repoints every panel before any repaint.
    dishes_ = dishes;
    first_ = 0;
    showPage();
}

void TDishGrid::moveBy(int count) {
    const int target = first_ + count;
    // Forward moves that would start past the last dish are refused, and backward moves clamp to
    // 0. With 20 dishes and first_ 18, nextPage targets 36 and is ignored; previousPage goes to 0.
    if (count > 0 && target >= dishes_.size())
        return;
    first_ = qMax(0, target);
    showPage();
}

void TDishGrid::showPage() {
    for (int place = 0; place < PageSize; ++place) {
        const int index = first_ + place;
        panels_.at(place)->setDish(index < dishes_.size() ? &dishes_.at(index) : nullptr);
    }
    // The next page's pictures are decoded while this one is looked at.
    QStringList coming;
    // Covers the shown page and the next: up to 2 * PageSize = 36 files from first_. prefetch
    // skips empty names.
    for (int index = first_; index < qMin<int>(dishes_.size(), first_ + 2 * PageSize); ++index)
        coming.append(dishes_.at(index).pictureFile());
    pictures_->prefetch(coming);
}

void TDishGrid::wheelEvent(QWheelEvent *event) {
    // Accumulates deltas so that wheels sending fractions of 120 still move one row per full
    // notch.
    wheelRest_ += event->angleDelta().y();
    while (qAbs(wheelRest_) >= 120) {
        const int notch = wheelRest_ > 0 ? 1 : -1;
        wheelRest_ -= notch * 120;
        // A positive delta moves back a row of 6 dishes, a negative one forward. For example, a
        // delta of 240 moves back 12 dishes.
        moveBy(-notch * Columns);
    }
    event->accept();
}
