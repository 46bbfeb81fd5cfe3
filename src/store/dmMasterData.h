#pragma once

#include "utSystemConst.h"

#include <QString>

#include <functional>

// The master data of the shop, copied from the cloud into the station database: dish categories (t_type), dishes
// (t_book), rooms and tables (t_room) and logical printers (t_Printer), then the dish pictures into images/.
// The copy is additive and keyed: rows are matched on the cloud key billno (printers on PrintName), updated when
// present and inserted when not; only the rooms of the login account are cleared first.
//
// Runs on any thread (it uses the calling thread's connection and blocking cloud requests); no widgets. A screen
// runs it on a worker and shows the progress texts in its working window.

// Receives the progress texts ("正在同步菜品分类...", ..., "正在下载：" + file name), on the sync's own thread.
using TSyncProgress = std::function<void(const QString &text)>;

// Who the sync works for, taken from the login before the sync starts: the shop account (uid of the requests and
// owner of the rows), the login account (owner of the rooms cleared first) and the signed prefix; and the station
// folder, whose images/ folder takes the pictures.
struct TMasterDataAccount {
    TLoginSnapshot login;
    QString stationFolder; // ends with "/"

    // The login in force and this station.
    static TMasterDataAccount Current();
};

// Categories, dishes, rooms, printers, pictures, in this order. reWriteImage > 0 downloads every picture again,
// 0 only the missing ones. Returns true when any error happened (logged): a step without a cloud answer stops
// the sync there; a row that fails is skipped. Throws TDbError when the rooms cannot be cleared.
bool SyscLocaData(const TMasterDataAccount &account, int reWriteImage, const TSyncProgress &progress = {});

// The picture step: for every dish of t_book with an http picture address, the file named by the address's last
// part in images/ (downloaded when missing or when reWrite > 0), and that name in t_book.image.
void DownloadFoodImages(const TMasterDataAccount &account, int reWrite, const TSyncProgress &progress = {});

// True when the station has no dish yet (a new till: the login runs the sync once).
bool MasterDataMissing();
