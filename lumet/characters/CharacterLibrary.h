// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QRandomGenerator;

// The character library: the "*.swf" files directly in the user's own
// "Lumets" folder (in the data folder) and in the program folder's "Lumets",
// and how start-up picks one of them.
namespace CharacterLibrary {

// The fall-back character, expected in the library.
inline const QString DefaultFileName = QStringLiteral("default.swf");

// How start-up picks the character ("LumetPlayMode").
enum PlayMode
{
    PlayInOrder = 1,  // the library file after the last shown one
    PlayAtRandom = 2, // any library file
    PlayAssigned = 3, // the last shown file itself (also any unknown mode)
};

struct Character
{
    QString name; // the file name, with its extension
    QString path; // the full path of the file
    friend bool operator==(const Character&, const Character&) = default;
};

class Library
{
public:
    // The library of the user's folder `userFolder` and the program's folder
    // `programFolder` (both without a trailing "/"), in the flat folder
    // scan's name order; a name in both folders stands for the user's file.
    Library(const QString& userFolder, const QString& programFolder);

    const QList<Character>& characters() const { return m_characters; }
    QStringList names() const;
    // The user's folder, where the user adds characters.
    const QString& userFolder() const { return m_userFolder; }
    const QString& programFolder() const { return m_programFolder; }

    // The fall-back character: the library's "default.swf", else that name
    // in the program's folder (which need not exist).
    QString defaultPath() const;

    // Start-up's choice by play `mode`, given the stored path of the last
    // shown file. Never empty; the file it names need not exist. Mode 2 draws
    // from `random`.
    QString choose(int mode, const QString& storedPath, QRandomGenerator& random) const;

    // The position of the current character `lumetFile`: the character with
    // exactly that path, else, for a file of one of the two folders, the one
    // of its name (IndexOfName); -1 when it is no library file.
    qsizetype currentIndex(const QString& lumetFile) const;

private:
    QString m_userFolder;
    QString m_programFolder;
    QList<Character> m_characters;
};

// The library that every part of the program shows and chooses from: the
// characters of the data folder `dataDir` and of the program folder
// `programDir` (both ending in "/").
Library Load(const QString& programDir, const QString& dataDir);

// The position of `name` in `names`: the exact name when listed, else the
// first name that differs from it in letter case only; -1 when neither.
qsizetype IndexOfName(const QStringList& names, const QString& name);

// The text after the last "/" of `path`.
QString FileNamePart(const QString& path);

// The menu text that shows `name` as it is: "&" would otherwise mark a
// keyboard accelerator.
QString MenuCaption(const QString& name);

} // namespace CharacterLibrary
