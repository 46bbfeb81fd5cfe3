#pragma once

#include <QString>

// The station's files hold its secrets: the database keeps the signed request prefix, which the cloud accepts for
// hours, and the saved password; the log and the settings file name the shop and its addresses. What the programs
// create is readable by their user only: folders 0700, files 0600.

// Creates folder and every missing folder above it, each with mode 0700. Folders that exist are left as they are.
// True when the folder exists afterwards.
bool MakePrivateFolder(const QString &folder);

// Makes sure file exists and is readable by its user only: its folder is made as MakePrivateFolder does, a missing
// file is created empty with mode 0600, and an existing file of this user that others may read or write is
// narrowed to 0600 (a file left by an earlier release). True when the file exists afterwards with mode 0600 or
// narrower.
bool MakePrivateFile(const QString &file);

// Narrows an existing file of this user to mode 0600 when others may read or write it; a missing file is fine.
// False when the file exists and cannot be narrowed.
bool KeepPrivate(const QString &file);

// MakePrivateFile for a SQLite database file, and KeepPrivate for its journal files (-wal, -shm, -journal).
// SQLite creates the journal files with the mode of the database file, so a database made here keeps them private.
bool MakePrivateDatabase(const QString &file);
