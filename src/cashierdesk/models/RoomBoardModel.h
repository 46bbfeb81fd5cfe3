#pragma once

#include "RoomTile.h"

#include <QAbstractListModel>
#include <QList>
#include <QSortFilterProxyModel>

// The board: one row per room or table entry, in the order the refresh read them.
// Display and accessible text are the entry's name; its caption is the accessible description.
class TRoomBoardModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { TileCaptionRole = Qt::UserRole + 1, StatusRole, RoomTypeRole, AreaRole };

    explicit TRoomBoardModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // Takes the entries of a refresh: a row whose entry changed is reported changed, rows are added or removed only
    // at the end, and an unchanged row is not touched, so the view repaints only what changed.
    void apply(const QList<TRoomTile> &fresh);
    const QList<TRoomTile> &tiles() const { return tiles_; }
    const TRoomTile &tile(int row) const { return tiles_.at(row); }

    // The shop's word for "free" (SysInfo.gil); captions of free entries change with it.
    void setGil(const QString &gil);
    QString gil() const { return gil_; }

private:
    void reportChanged(int first, int last);

    QList<TRoomTile> tiles_;
    QString gil_;
};

// The one filter of the board, set by the counters and the area buttons; a later one replaces the earlier.
struct TBoardFilter {
    enum TKind { All, Tables, Rooms, FreeRooms, FreeTables, Bookings, Area, NoArea };
    TKind kind = All;
    QString area; // for Area: entries whose area contains it

    bool accepts(const TRoomTile &tile) const;
    bool operator==(const TBoardFilter &) const = default;
};

class TRoomBoardFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit TRoomBoardFilter(TRoomBoardModel *board, QObject *parent = nullptr);
    void setBoardFilter(const TBoardFilter &filter);
    TBoardFilter boardFilter() const { return filter_; }
    const TRoomTile &tile(const QModelIndex &proxyIndex) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    TRoomBoardModel *board_;
    TBoardFilter filter_;
};
