#pragma once

#include <QString>

// MD5 over one byte per character (the low 8 bits of each UTF-16 unit), as 32 lower-case hex digits.
QString MD5Hex(const QString &text);
