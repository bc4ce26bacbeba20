// SPDX-License-Identifier: GPL-3.0-or-later
#include "FirstStart.h"

#include "FolderScan.h"
#include "Registry.h"
#include "SettingsKeys.h"
#include "TextListFile.h"

bool FirstStartSetupNeeded(const QString& storedApplicationDir, const QString& dataDir)
{
    return storedApplicationDir.isEmpty() || storedApplicationDir != dataDir;
}

void RunFirstStartSetup(TRegistry& key, const QString& dataDir)
{
    const QStringList movies = ScanFolderFlat(dataDir + SettingsKeys::ScreenSaverFolder, true);
    SaveTextList(dataDir + SettingsKeys::ScreenSaverListFile, movies);
    const QString current = movies.isEmpty() ? QString() : movies.first();

    key.WriteString(SettingsKeys::ApplicationDir, dataDir);
    key.WriteString(SettingsKeys::ScreenSaverFile, current);
    key.WriteInteger(SettingsKeys::ScreenPlayMode, 1);
    key.WriteString(SettingsKeys::ScreenPassword, QString());
    key.WriteInteger(SettingsKeys::ScreenRestore, 1);
    key.WriteInteger(SettingsKeys::ScreenPlayCount, 2);
    key.WriteInteger(SettingsKeys::ScreenPlayTime, 2);
}
