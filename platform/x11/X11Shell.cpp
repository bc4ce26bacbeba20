// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11Shell.h"

#include "SpawnDetached.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

bool X11Shell::open(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (info.isFile() && info.isExecutable())
        return spawnDetached(info.absoluteFilePath());
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool X11Shell::openDocument(const QString& path)
{
    if (path.isEmpty())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
