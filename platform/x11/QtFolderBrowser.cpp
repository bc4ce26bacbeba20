// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtFolderBrowser.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

QString QtFolderBrowser::browseFolder(QWidget* owner, const QString& title)
{
    // Start at the desktop folder like the classic folder browser; many
    // desktops have none, and the home folder is the next best root.
    QString start = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (start.isEmpty() || !QDir(start).exists())
        start = QDir::homePath();
    return QFileDialog::getExistingDirectory(owner, title, start, QFileDialog::ShowDirsOnly);
}
