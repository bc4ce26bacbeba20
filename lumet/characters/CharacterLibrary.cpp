// SPDX-License-Identifier: GPL-3.0-or-later
#include "lumet/characters/CharacterLibrary.h"
#include "platform/x11/RegularFile.h"

#include "shared/FolderScan.h"
#include "shared/SettingsKeys.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>

namespace CharacterLibrary {

Library::Library(const QString& userFolder, const QString& programFolder)
    : m_userFolder(userFolder), m_programFolder(programFolder)
{
    QSet<QString> taken;
    for (const QString& name : ScanFolderFlat(userFolder, false)) {
        taken.insert(name);
        m_characters.append({name, userFolder + QLatin1Char('/') + name});
    }
    for (const QString& name : ScanFolderFlat(programFolder, false))
        if (!taken.contains(name))
            m_characters.append({name, programFolder + QLatin1Char('/') + name});
    // Stable: of two names that compare equal, the user's comes first.
    const QCollator order = FlatScanOrder();
    std::stable_sort(m_characters.begin(), m_characters.end(),
                     [&order](const Character& a, const Character& b) {
                         return order.compare(a.name, b.name) < 0;
                     });
}

QStringList Library::names() const
{
    QStringList names;
    names.reserve(m_characters.size());
    for (const Character& character : m_characters)
        names.append(character.name);
    return names;
}

QString Library::defaultPath() const
{
    for (const Character& character : m_characters)
        if (character.name == DefaultFileName)
            return character.path;
    return m_programFolder + QLatin1Char('/') + DefaultFileName;
}

QString Library::choose(int mode, const QString& storedPath, QRandomGenerator& random) const
{
    switch (mode) {
    case PlayInOrder: {
        // Only the stored name counts: a file of that name elsewhere still
        // marks the place in the library's order.
        const qsizetype i = IndexOfName(names(), FileNamePart(storedPath));
        if (i < 0)
            return defaultPath();
        return m_characters[(i + 1) % m_characters.size()].path;
    }
    case PlayAtRandom:
        // An empty library has nothing to draw from; the fall-back character
        // is what the other modes offer then.
        if (m_characters.isEmpty())
            return defaultPath();
        return m_characters[random.bounded(static_cast<quint32>(m_characters.size()))].path;
    default:
        if (!storedPath.isEmpty() && isRegularFile(storedPath))
            return storedPath;
        return defaultPath();
    }
}

qsizetype Library::currentIndex(const QString& lumetFile) const
{
    for (qsizetype i = 0; i < m_characters.size(); ++i)
        if (m_characters[i].path == lumetFile)
            return i;
    const QString name = FileNamePart(lumetFile);
    if (name.isEmpty())
        return -1;
    const QString folder = lumetFile.left(lumetFile.size() - name.size() - 1);
    if (folder != m_userFolder && folder != m_programFolder)
        return -1;
    return IndexOfName(names(), name);
}

Library Load(const QString& programDir, const QString& dataDir)
{
    return Library(dataDir + SettingsKeys::CharactersFolder,
                   programDir + SettingsKeys::CharactersFolder);
}

qsizetype IndexOfName(const QStringList& names, const QString& name)
{
    if (name.isEmpty())
        return -1;
    // Two names may differ in letter case alone on this file system; the
    // exact one is the file meant.
    const qsizetype exact = names.indexOf(name);
    if (exact >= 0)
        return exact;
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString FileNamePart(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString MenuCaption(const QString& name)
{
    QString caption = name;
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return caption;
}

} // namespace CharacterLibrary
