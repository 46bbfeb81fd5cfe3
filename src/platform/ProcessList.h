#pragma once

#include <QString>

// True when a running process has an executable whose file name or full path equals name without regard to case.
// A trailing ".exe" of name is ignored ("DUKAPOSVR.exe" finds DUKAPOSVR). A process counts by its executable
// (/proc/N/exe), its command name (/proc/N/comm) and the first word of its command line, so a program started
// through a script or a link is found too. Processes that have ended but were not yet reaped do not count.
bool IsProcessRunning(const QString &name);
