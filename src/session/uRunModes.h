#pragma once

#include "utSystemConst.h"

#include <QList>
#include <QString>

// The four run modes offered at login, in the order of the mode list (the value is the index).
struct TRunMode {
    TLoginModel value;
    QString listName;    // in the login dialog's mode list
    QString windowName;  // on the main window
    QString description; // shown in the login dialog when the mode is chosen
};

const QList<TRunMode> &RunModes();
// The mode of a value; the cloud service mode for a value outside 0..3.
const TRunMode &RunMode(int value);

// What a mode decides elsewhere.
bool BoardFromCloud(int mode);            // board and checkout, bookings, cancellations use the cloud (0, 1)
bool NewOrdersToCloud(int mode);          // new orders go to the cloud with setorder (0)
bool ReleasesPaidTablesInCloud(int mode); // the automatic release of paid tables sends setfinish (0)
bool PrintsUnattended(int mode);          // the service desk prints by itself when switched on (0, 2)
