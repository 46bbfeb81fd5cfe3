#pragma once

#include "dmPrintJournal.h"

#include <QImage>

// The paper of a recorded job as the printer gave it out: receipt printer bytes drawn as the printer prints them,
// a spooler page as its lines on a receipt. 56 mm jobs on 384 dots, the others on 576. A job with no bytes (its
// printer never opened) gives a null picture.
QImage JobPicture(const TPrintJobRecord &job);
