#pragma once

#include <QString>

class QWidget;

// The shop's master data (categories, dishes, rooms, printers, pictures) fetched from the cloud on a worker, with
// the working window showing each step; window takes no input meanwhile. Returns what the staff must be told:
// empty when everything went through, "同步完成，但有错误发生！" when some step or row failed (logged), or the
// database's message when the rooms could not be cleared. Used after a new till's first login and by the settings'
// one-button cloud sync.
QString RunMasterDataSync(QWidget *window, int reWriteImage);
