#pragma once

#include <QHash>
#include <QListView>
#include <QPixmap>
#include <QStyledItemDelegate>

class TRoomBoardFilter;
struct TRoomTile;

// Paints one board entry: the panel in its status colour with its frame, the name in bold dark red, the status
// picture and the caption below it.
class TRoomTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // pictureFolder: where the status pictures are (the station's img folder).
    TRoomTileDelegate(TRoomBoardFilter *board, const QString &pictureFolder, QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setCellSize(const QSize &size) { cellSize_ = size; }

private:
    const QPixmap &picture(const QString &name) const;

    TRoomBoardFilter *board_;
    QString pictureFolder_;
    QSize cellSize_{120, 110};
    mutable QHash<QString, QPixmap> pictures_;
};

// The board of rooms and tables: 10 columns and 6 rows of panels fill the page; the wheel moves 10 entries back or
// forward; a touch on an entry emits tileClicked.
class TRoomBoardView : public QListView {
    Q_OBJECT
public:
    static constexpr int Columns = 10;
    static constexpr int Rows = 6;

    TRoomBoardView(TRoomBoardFilter *board, const QString &pictureFolder, QWidget *parent = nullptr);

    // "上一页" / "下一页": to the first / the last entry.
    void goFirst();
    void goLast();
    // Moves the current entry by delta entries, within the board.
    void moveBy(int delta);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void goTo(int row);
    void fitCells();

    TRoomTileDelegate *delegate_;
};
