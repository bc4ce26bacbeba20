// SPDX-License-Identifier: GPL-3.0-or-later
#include "lumet/characters/CharacterLibrary.h"

#include "shared/FolderScan.h"

#include <QFileInfo>
#include <QRandomGenerator>

namespace CharacterLibrary {

QStringList Names(const QString& folder)
{
    return ScanFolderFlat(folder, false);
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

QString Choose(const QString& folder, const QStringList& names, int mode, const QString& storedPath,
               QRandomGenerator& random)
{
    const QString prefix = folder + QLatin1Char('/');
    const QString fallback = prefix + DefaultFileName;
    switch (mode) {
    case PlayInOrder: {
        // Only the stored name counts: a file of that name elsewhere still
        // marks the place in the library's order.
        const qsizetype i = IndexOfName(names, FileNamePart(storedPath));
        if (i < 0)
            return fallback;
        return prefix + names[(i + 1) % names.size()];
    }
    case PlayAtRandom:
        // An empty library has nothing to draw from; the fall-back character
        // is what the other modes offer then.
        if (names.isEmpty())
            return fallback;
        return prefix + names[random.bounded(static_cast<quint32>(names.size()))];
    default:
        if (!storedPath.isEmpty() && QFileInfo(storedPath).isFile())
            return storedPath;
        return fallback;
    }
}

qsizetype CurrentIndex(const QString& folder, const QStringList& names, const QString& lumetFile)
{
    const QString name = FileNamePart(lumetFile);
    if (name.isEmpty() || lumetFile != folder + QLatin1Char('/') + name)
        return -1;
    return IndexOfName(names, name);
}

QString MenuCaption(const QString& name)
{
    QString caption = name;
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return caption;
}

} // namespace CharacterLibrary
