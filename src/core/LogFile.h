#pragma once

#include <QByteArray>
#include <QString>

// Appends bytes to a file that other threads and processes append to as well: the folder and file are created
// when missing, readable by this user only (folder 0700, file 0600), and an exclusive file lock keeps two writers
// from interleaving. Returns false on any failure.
bool AppendLocked(const QString &filePath, const QByteArray &bytes);
