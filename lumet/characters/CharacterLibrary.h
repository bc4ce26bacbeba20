// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class QRandomGenerator;

// The character library: the "*.swf" files directly in the "Lumets" folder of
// the program folder, and how start-up picks one of them.
namespace CharacterLibrary {

// The fall-back character, expected in the library folder.
inline const QString DefaultFileName = QStringLiteral("default.swf");
// The library folder's name inside the program folder.
inline const QString FolderName = QStringLiteral("Lumets");

// How start-up picks the character ("LumetPlayMode").
enum PlayMode
{
    PlayInOrder = 1,  // the library file after the last shown one
    PlayAtRandom = 2, // any library file
    PlayAssigned = 3, // the last shown file itself (also any unknown mode)
};

// The library's file names, sorted as the folder scan sorts them.
QStringList Names(const QString& folder);

// The position of `name` in `names`: the exact name when listed, else the
// first name that differs from it in letter case only; -1 when neither.
qsizetype IndexOfName(const QStringList& names, const QString& name);

// The text after the last "/" of `path`.
QString FileNamePart(const QString& path);

// Start-up's choice for the library `folder` (no trailing "/") holding
// `names`, given the stored path of the last shown file and the play mode.
// Never empty; the file it names need not exist. Mode 2 draws from `random`.
QString Choose(const QString& folder, const QStringList& names, int mode, const QString& storedPath,
               QRandomGenerator& random);

// The index in `names` of the current character `lumetFile` when it is a file
// of the library folder `folder` (no trailing "/"), else -1.
qsizetype CurrentIndex(const QString& folder, const QStringList& names, const QString& lumetFile);

// The menu text that shows `name` as it is: "&" would otherwise mark a
// keyboard accelerator.
QString MenuCaption(const QString& name);

} // namespace CharacterLibrary
