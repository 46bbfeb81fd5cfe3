#pragma once

#include <QByteArray>
#include <QString>

// The installer offered for a release: the station's installer script (tools/installer/installer-head.sh)
// followed by a tar archive holding RELEASE.txt (the version and its notes). The same release gives the same
// bytes, so the checksum in the version answer matches what the download serves.
QByteArray InstallerFile(const QString &version, const QString &notes);

// How the download of an installer is spoiled, to play a bad network or a tampered mirror.
enum class TInstallerDamage {
    None,
    Corrupt, // one byte in the archive changed
    Short,   // only the first half sent (with a matching length)
};
// "none", "corrupt", "short"; throws std::invalid_argument for anything else.
TInstallerDamage InstallerDamageNamed(const QString &name);
QByteArray Damaged(QByteArray installer, TInstallerDamage damage);

// Lower-case hexadecimal SHA-256 of the bytes.
QString Sha256Hex(const QByteArray &bytes);
