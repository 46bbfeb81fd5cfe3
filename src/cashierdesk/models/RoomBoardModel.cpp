/*
 * Holds the board's room and table entries in a list model, with a proxy that filters them for the
 * view. apply merges each refresh: rows present both before and after are compared one by one, and
 * each run of changed rows is reported as one dataChanged range. Rows are then inserted or removed
 * only at the tail. The proxy asks TBoardFilter about each source row, and setGil repaints every
 * row because the captions of free entries depend on it.
 */
#include "RoomBoardModel.h"

TRoomBoardModel::TRoomBoardModel(QObject *parent) : QAbstractListModel(parent) {}

int TRoomBoardModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(tiles_.size());
}

QVariant TRoomBoardModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= tiles_.size())
        return {};
    const TRoomTile &tile = tiles_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return tile.tableNum;
    case Qt::AccessibleDescriptionRole:
    case Qt::ToolTipRole:
    case TileCaptionRole:
        return TileCaption(tile, gil_);
    case StatusRole:
        return tile.status;
    case RoomTypeRole:
        return tile.roomtype;
    case AreaRole:
        return tile.area;
    default:
        return {};
    }
}

void TRoomBoardModel::reportChanged(int first, int last) {
    emit dataChanged(index(first), index(last));
}

void TRoomBoardModel::apply(const QList<TRoomTile> &fresh) {
    // Only the first min(old, new) rows are compared; the rest is handled by the tail step below.
    const int common = int(std::min(tiles_.size(), fresh.size()));
    int runStart = -1;
    // Trace: with 5 old and 5 new rows where rows 1, 2 and 4 differ, row 3 reports (1, 2) and the
    // check after the loop reports (4, 4).
    for (int row = 0; row < common; ++row) {
        const bool changed = !(tiles_.at(row) == fresh.at(row));
        if (changed) {
            tiles_[row] = fresh.at(row);
            if (runStart < 0)
                runStart = row;
        } else if (runStart >= 0) {
            reportChanged(runStart, row - 1);
            runStart = -1;
        }
    }
    // Closes a run of changes that reaches the last common row.
    if (runStart >= 0)
        reportChanged(runStart, common - 1);

    // The extra fresh entries are appended as rows common..size-1; a shorter refresh cuts the tail
    // back to common.
    if (fresh.size() > tiles_.size()) {
        beginInsertRows({}, common, int(fresh.size()) - 1);
        tiles_.append(fresh.mid(common));
        endInsertRows();
    } else if (fresh.size() < tiles_.size()) {
        beginRemoveRows({}, common, int(tiles_.size()) - 1);
        tiles_.resize(common);
        endRemoveRows();
    }
}

void TRoomBoardModel::setGil(const QString &gil) {
    // An unchanged word triggers no repaint.
    if (gil == gil_)
        return;
    gil_ = gil;
    // Skipped when the list is empty, since index(0) to index(-1) would be invalid.
    if (!tiles_.isEmpty())
        reportChanged(0, int(tiles_.size()) - 1);
}

bool TBoardFilter::accepts(const TRoomTile &tile) const {
    switch (kind) {
    case All:
        return true;
    case Tables:
        return tile.roomtype == 0;
    case Rooms:
        return tile.roomtype == 1;
    case FreeRooms:
        return tile.roomtype == 1 && tile.status == bsFree;
    case FreeTables:
        return tile.roomtype == 0 && tile.status == bsFree;
    case Bookings:
        return tile.status == bsBooked;
    case Area:
        // Case-insensitive substring match: the filter "hall" accepts the areas "Hall" and "Hall
        // 2".
        return tile.area.contains(area, Qt::CaseInsensitive);
    case NoArea:
        return tile.area.isEmpty();
    }
    // Reached only for a kind outside the enum, which then shows everything.
    return true;
}

TRoomBoardFilter::TRoomBoardFilter(TRoomBoardModel *board, QObject *parent)
    : QSortFilterProxyModel(parent), board_(board) {
    setSourceModel(board);
    // With dynamic filtering, rows are filtered again as apply reports changes. A table that stops
    // being free leaves a FreeTables view at the next refresh.
    setDynamicSortFilter(true);
}

void TRoomBoardFilter::setBoardFilter(const TBoardFilter &filter) {
    filter_ = filter;
    // Runs filterAcceptsRow again for every source row under the new filter.
    invalidateRowsFilter();
}

const TRoomTile &TRoomBoardFilter::tile(const QModelIndex &proxyIndex) const {
    // Proxy rows are mapped to board rows, because the view only knows proxy indexes.
    return board_->tile(mapToSource(proxyIndex).row());
}

bool TRoomBoardFilter::filterAcceptsRow(int sourceRow, const QModelIndex &) const {
    return filter_.accepts(board_->tile(sourceRow));
}
