// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The user's own data folder: the movie list, the task file and the user's
// own characters. The program folder may be shared by every user of the
// machine and read-only, so nothing a user changes is kept there.
class DataFolder
{
public:
    // ${XDG_DATA_HOME:-$HOME/.local/share}/Lumet/ of the user running the
    // program (a relative XDG_DATA_HOME is invalid and is ignored).
    static DataFolder forUser();

    // The folder at `path`; a trailing "/" is added when missing.
    explicit DataFolder(const QString& path);

    // Ends in "/".
    const QString& path() const { return m_path; }
    // "ScreenSaver.lit": the screen saver's movie list.
    QString movieListFile() const;
    // "Tasks.lit": the timed tasks.
    QString taskFile() const;
    // "Lumets", without a trailing "/": where the user adds characters.
    QString charactersFolder() const;

    // Makes the folder, and every missing folder above it, with mode 0700.
    // Every writer of a file in it calls this first. Returns whether the
    // folder exists afterwards; a folder that is already there is left as
    // it is.
    bool make() const;
    // Makes the characters folder (and this folder) on first need, mode 0700.
    // Returns whether it exists afterwards.
    bool makeCharactersFolder() const;

private:
    QString m_path;
};
