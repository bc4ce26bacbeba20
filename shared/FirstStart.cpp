// SPDX-License-Identifier: GPL-3.0-or-later
#include "FirstStart.h"

#include "DataFolder.h"
#include "FolderScan.h"
#include "Registry.h"
#include "Settings.h"
#include "TextListFile.h"

#include <QFileInfo>
#include <QSet>

bool FirstStartSetupNeeded(const QString& storedApplicationDir, const QString& programDir)
{
    return storedApplicationDir.isEmpty() || storedApplicationDir != programDir;
}

QStringList MergedMovieList(const QStringList& kept, const QStringList& offered)
{
    QStringList merged = kept;
    QSet<QString> listed(kept.cbegin(), kept.cend());
    for (const QString& movie : offered) {
        if (listed.contains(movie))
            continue;
        listed.insert(movie);
        merged.append(movie);
    }
    return merged;
}

void RunFirstStartSetup(TRegistry& key, const QString& programDir, const DataFolder& data)
{
    const QStringList offered = ScanFolderFlat(programDir + SettingsKeys::ScreenSaverFolder, true);
    const QString listFile = data.movieListFile();
    // A list that is there but cannot be read is still the user's: the
    // setup stops with its error rather than replace it.
    const bool hasList = QFileInfo::exists(listFile);
    const QStringList kept = hasList ? LoadTextList(listFile) : QStringList();
    const QStringList movies = MergedMovieList(kept, offered);
    if (!hasList || movies != kept) {
        data.make(); // a folder that cannot be made shows as the list's own error
        SaveTextList(listFile, movies);
    }
    const QString current = movies.isEmpty() ? QString() : movies.first();
    // The options dialog tells the user to put characters there; it must
    // be there to find. One that cannot be made is named all the same.
    data.makeCharactersFolder();

    key.BeginBatch();
    Settings::Write<Settings::ApplicationDir>(key, programDir);
    Settings::Write<Settings::ScreenSaverFile>(key, current);
    Settings::Write<Settings::ScreenPlayMode>(key, 1);
    Settings::Write<Settings::ScreenPassword>(key, QString());
    Settings::Write<Settings::ScreenRestore>(key, 1);
    Settings::Write<Settings::ScreenPlayCount>(key, 2);
    Settings::Write<Settings::ScreenPlayTime>(key, 2);
    key.CommitBatch();
}
