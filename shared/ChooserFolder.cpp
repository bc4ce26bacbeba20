// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChooserFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString ChooserFolder(const QString& lastFile, const QString& preferred)
{
    if (!lastFile.isEmpty()) {
        const QString folder = QFileInfo(lastFile).absolutePath();
        if (QFileInfo(folder).isDir())
            return folder;
    }
    if (!preferred.isEmpty() && QFileInfo(preferred).isDir())
        return preferred;
    return QDir::homePath();
}

QString MusicFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
}
