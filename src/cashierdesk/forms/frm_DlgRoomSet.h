#pragma once

#include "MasterDataEditor.h"

// The rooms and tables, edited in the grid, with "批量添加" for a numbered series.
class TfrmDlgRoomSet : public TMasterDataEditor {
    Q_OBJECT
public:
    explicit TfrmDlgRoomSet(QWidget *parent = nullptr);

    QPushButton *btnBatch = nullptr; // 批量添加
    // Opens the room generator; the list is read again when it added rooms.
    void btnBatchClick();
};
