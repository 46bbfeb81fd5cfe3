/*
 * Shows the filtered room board as a wrapping list of tiles, sized so that 10 by 6 fill the
 * viewport. On each resize TRoomBoardView computes the cell size and gives it to its grid and to
 * the delegate, whose sizeHint returns it. TRoomTileDelegate paints each entry from the board's
 * tile data, loading each status picture file once into a cache. Wheel, first and last moves all
 * go through goTo, which clamps the row, makes it current and scrolls to it.
 */
#include "RoomBoardView.h"

#include "RoomBoardModel.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace {
const QColor kNameColour(128, 0, 0);
// A status without a colour of its own (4) shows the panel in a neutral grey.
const QColor kNeutralPanel(236, 236, 236);
const QColor kCurrentFrame(20, 60, 160);
} // namespace

TRoomTileDelegate::TRoomTileDelegate(TRoomBoardFilter *board, const QString &pictureFolder, QObject *parent)
    : QStyledItemDelegate(parent), board_(board), pictureFolder_(pictureFolder) {}

const QPixmap &TRoomTileDelegate::picture(const QString &name) const {
    // The cache is mutable because paint is const. A file that fails to load is cached as a null
    // pixmap and not read again.
    auto found = pictures_.find(name);
    if (found == pictures_.end())
        found = pictures_.insert(name, QPixmap(pictureFolder_ + name));
    return *found;
}

QSize TRoomTileDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const {
    return cellSize_;
}

void TRoomTileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    const TRoomTile &tile = board_->tile(index);
    // The 2-pixel inset on each side leaves a 4-pixel gap between neighbouring panels.
    const QRect panel = option.rect.adjusted(2, 2, -2, -2);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);

    const QColor fill = TileColour(tile.status);
    // An invalid colour from TileColour falls back to the neutral grey.
    painter->setBrush(fill.isValid() ? fill : kNeutralPanel);
    painter->setPen(QPen(TileFrameColour(tile.status), 2));
    painter->drawRoundedRect(panel, 6, 6);
    // A focused or selected tile gets a 4-pixel frame drawn inside its status frame.
    if (option.state & QStyle::State_HasFocus || option.state & QStyle::State_Selected) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(kCurrentFrame, 4));
        painter->drawRoundedRect(panel.adjusted(2, 2, -2, -2), 5, 5);
    }

    // Name at the top, caption at the bottom, the picture in between keeping its proportions.
    QFont nameFont = option.font;
    nameFont.setPointSize(12);
    nameFont.setBold(true);
    const QFontMetrics nameMetrics(nameFont);
    QFont captionFont = option.font;
    captionFont.setPointSize(10);
    captionFont.setBold(false);
    const QFontMetrics captionMetrics(captionFont);

    const QRect nameRect(panel.left() + 12, panel.top() + 5, panel.width() - 18, nameMetrics.height());
    const QRect captionRect(panel.left() + 6, panel.bottom() - 4 - captionMetrics.height(), panel.width() - 10,
                            captionMetrics.height());
    // The picture area is what remains between name and caption, with 3-pixel gaps. With the
    // default 120x110 cell and font heights of 20 and 16, it starts 29 pixels down and is 55
    // pixels high.
    const QRect pictureArea(panel.left() + 12, nameRect.bottom() + 3, panel.width() - 24,
                            captionRect.top() - 3 - nameRect.bottom() - 3);

    painter->setPen(kNameColour);
    painter->setFont(nameFont);
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(tile.tableNum, Qt::ElideRight, nameRect.width()));

    const QString pictureName = TilePictureName(tile);
    // Skipped when there is no picture name or less than 9 pixels of height; the name and caption
    // are still drawn.
    if (!pictureName.isEmpty() && pictureArea.height() > 8) {
        const QPixmap &pixmap = picture(pictureName);
        if (!pixmap.isNull()) {
            // Scaled to fit and then centred. A 64x48 picture in a 92x55 area becomes 73x55,
            // placed 9 pixels from the left.
            const QSize size = pixmap.size().scaled(pictureArea.size(), Qt::KeepAspectRatio);
            const QRect target(pictureArea.left() + (pictureArea.width() - size.width()) / 2,
                               pictureArea.top() + (pictureArea.height() - size.height()) / 2, size.width(),
                               size.height());
            painter->drawPixmap(target, pixmap);
        }
    }

    // The caption sits on a light band so that it reads on every panel colour.
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(255, 255, 255, 190));
    painter->drawRoundedRect(captionRect.adjusted(-2, 0, 2, 1), 4, 4);
    painter->setPen(kNameColour);
    painter->setFont(captionFont);
    painter->drawText(captionRect, Qt::AlignHCenter | Qt::AlignVCenter,
                      captionMetrics.elidedText(index.data(TRoomBoardModel::TileCaptionRole).toString(), Qt::ElideRight,
                                                captionRect.width()));
    // Pairs with the save above, so pen, brush, font and hints do not carry over to the next
    // entry.
    painter->restore();
}

TRoomBoardView::TRoomBoardView(TRoomBoardFilter *board, const QString &pictureFolder, QWidget *parent)
    : QListView(parent), delegate_(new TRoomTileDelegate(board, pictureFolder, this)) {
    setModel(board);
    setItemDelegate(delegate_);
    // List mode with left-to-right flow and wrapping lays entries out row by row, on the grid size
    // set by fitCells.
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setMovement(QListView::Static);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The vertical bar is always shown, so its appearing or vanishing never changes the viewport
    // width used by fitCells.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSpacing(0);
    setAccessibleName(QStringLiteral("台桌信息"));
}

void TRoomBoardView::fitCells() {
    // Divides the viewport into 10 columns and 6 rows with a 60-pixel floor. A 1000x600 viewport
    // gives 100x100 cells; a 500x300 one gives 60x60.
    const QSize cell(std::max(60, viewport()->width() / Columns), std::max(60, viewport()->height() / Rows));
    delegate_->setCellSize(cell);
    setGridSize(cell);
    // One scroll step is one row of cells, and one page is 6 rows.
    verticalScrollBar()->setSingleStep(cell.height());
    verticalScrollBar()->setPageStep(cell.height() * Rows);
}

void TRoomBoardView::resizeEvent(QResizeEvent *event) {
    // The base class runs first so the viewport has its new size before fitCells reads it.
    QListView::resizeEvent(event);
    fitCells();
}

void TRoomBoardView::wheelEvent(QWheelEvent *event) {
    // Only whole notches count: 240 moves back 20 entries and -120 forward 10. A delta under 120
    // is ignored and passed on.
    const int notches = event->angleDelta().y() / 120;
    if (notches == 0) {
        event->ignore();
        return;
    }
    moveBy(-notches * Columns);
    event->accept();
}

void TRoomBoardView::goTo(int row) {
    const int count = model()->rowCount();
    // An empty board leaves the current index unset.
    if (count == 0)
        return;
    // Rows out of range are clamped: -5 becomes 0, and 70 on a 63-entry board becomes 62.
    const QModelIndex target = model()->index(std::clamp(row, 0, count - 1), 0);
    setCurrentIndex(target);
    scrollTo(target);
}

void TRoomBoardView::goFirst() {
    goTo(0);
}

void TRoomBoardView::goLast() {
    goTo(model()->rowCount() - 1);
}

void TRoomBoardView::moveBy(int delta) {
    // With no current entry the move counts from the first entry.
    goTo((currentIndex().isValid() ? currentIndex().row() : 0) + delta);
}
