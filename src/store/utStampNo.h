#pragma once

#include <QString>

// Numbers that the till gives its own bills ("C"), printer rows ("P") and picture files ("Img"): the prefix,
// the local time as yyMMddHHmmss and four random digits from 1000 to 9998, e.g. "C1801261430054711".
// Unique without asking the database or the cloud, up to one chance in 8999 within the same second.
// Safe to call from any thread; the random generator is seeded once per run.
QString MakeStampNo(const QString &prefix);
