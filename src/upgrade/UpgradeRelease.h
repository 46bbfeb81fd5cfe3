#pragma once

#include <QString>

// The release rules of the self-update: which release counts as newer, where its installer goes, and the checks
// that come before any downloaded installer runs.

// True when every part of offered is at least the built-in version's and one is above it ("1.3.1.88" over
// "1.3.1.87"); a version with another number of parts is not newer. Throws std::invalid_argument when a part is
// not a whole number.
bool IsNewerRelease(const QString &offered, const QString &builtIn);

// "upgrade/<version>.run" in the station folder (which ends with "/"); the version as its numbers joined by ".",
// so no text from the cloud reaches the path. version has passed IsNewerRelease.
QString InstallerPath(const QString &stationFolder, const QString &version);

// Lower-case hexadecimal SHA-256 of the file; empty when it cannot be read.
QString Sha256OfFile(const QString &path);

// Why the installer at path may not run: empty when it is there, not empty, and its SHA-256 is sha256 (hex, any
// case); otherwise a text for the log ("文件不存在", "文件为空", "校验值不符 ...").
QString InstallerProblem(const QString &path, const QString &sha256);

// The installers of this process that passed InstallerProblem, with their SHA-256, so that the file is checked
// again right before it runs (it waits in upgrade/ until the operator clicks).
void RememberCheckedInstaller(const QString &path, const QString &sha256);
// InstallerProblem against the remembered checksum; "未经校验" for a file never checked.
QString CheckedInstallerProblem(const QString &path);

// Starts the installer on its own, detached from this program: "sh <installer> <station folder>". False when it
// could not be started.
bool StartInstaller(const QString &path, const QString &stationFolder);
