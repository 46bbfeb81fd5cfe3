#pragma once

#include <QString>
#include <QStringList>

// Start with the session: an XDG autostart entry "<name>.desktop" in $XDG_CONFIG_HOME/autostart
// (~/.config/autostart when XDG_CONFIG_HOME is unset or not an absolute path).

QString AutostartEntryPath(const QString &name);

// Writes the entry that starts command (the program file, then its arguments); false when it cannot be written.
bool SetAutostart(const QString &name, const QStringList &command);

// Removes the entry; false only when an existing entry cannot be removed.
bool RemoveAutostart(const QString &name);

// True when the entry exists and is not marked hidden.
bool IsAutostartSet(const QString &name);

// The Exec value of an entry that starts command: every word quoted, with the escapes that desktop entries require.
QString DesktopExecLine(const QStringList &command);
