// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtProgramLauncher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

// Finds and starts programs and opens URLs through Qt, without waiting for what it starts.
bool QtProgramLauncher::isExecutable(const QString& path)
{
    const QFileInfo info(path);
    // Directories usually carry the execute bit too, so the file test rules them out.
    return info.isFile() && info.isExecutable();
}

QString QtProgramLauncher::findOnPath(const QString& name)
{
    return QStandardPaths::findExecutable(name);
}

bool QtProgramLauncher::startDetached(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

bool QtProgramLauncher::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}
