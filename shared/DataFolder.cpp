// SPDX-License-Identifier: GPL-3.0-or-later
#include "DataFolder.h"

#include "SettingsKeys.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Makes `path` and the missing folders above it, each private to the user as
// the XDG base directories ask; existing folders keep their modes.
bool makePrivatePath(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    if (QFileInfo(clean).isDir())
        return true;
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    if (slash > 0 && !makePrivatePath(clean.left(slash)))
        return false;
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // Another process may make it at the same moment: what counts is that
    // it is there afterwards.
    return QDir().mkdir(clean, owner) || QFileInfo(clean).isDir();
}

} // namespace

DataFolder DataFolder::forUser()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = qEnvironmentVariable("HOME") + QStringLiteral("/.local/share");
    return DataFolder(base + QStringLiteral("/Lumet/"));
}

DataFolder::DataFolder(const QString& path)
    : m_path(path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/'))
{
}

QString DataFolder::movieListFile() const
{
    return m_path + SettingsKeys::ScreenSaverListFile;
}

QString DataFolder::taskFile() const
{
    return m_path + SettingsKeys::TaskFile;
}

QString DataFolder::charactersFolder() const
{
    return m_path + SettingsKeys::CharactersFolder;
}

bool DataFolder::make() const
{
    return makePrivatePath(m_path);
}

bool DataFolder::makeCharactersFolder() const
{
    return makePrivatePath(charactersFolder());
}
