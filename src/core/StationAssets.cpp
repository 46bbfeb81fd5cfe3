/*
 * Copies each shipped .png into the station folder's img folder unless a file of that name is
 * already there, so pictures already in place are left untouched.
 */
#include "StationAssets.h"

#include "StationSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

void InstallStationAssets() {
    const QDir shipped(QCoreApplication::applicationDirPath() + QStringLiteral("/img"));
    const QString target = StationFolder() + QStringLiteral("img/");
    // There is nothing to copy when the station folder is the program's own folder.
    if (QDir(target).absolutePath() == shipped.absolutePath())
        return;
    QDir().mkpath(target);
    for (const QString &name : shipped.entryList({QStringLiteral("*.png")}, QDir::Files))
        if (!QFile::exists(target + name))
            QFile::copy(shipped.filePath(name), target + name);
}
