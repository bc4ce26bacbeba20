// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class TRegistry;

// lumet's first-start setup, run at start when the data folder is new to the
// settings store.

// Whether the setup must run: the stored ApplicationDir (empty when absent)
// is empty or not exactly `dataDir`. The comparison is case-sensitive, so the
// same folder spelled in other letter case counts as new.
bool FirstStartSetupNeeded(const QString& storedApplicationDir, const QString& dataDir);

// Builds "ScreenSaver.lit" in `dataDir` (which ends in "/") from the movies
// of its "ScreenSaver" folder, replacing any such file, and writes into `key`
// (open on the Lumet key) ApplicationDir, ScreenSaverFile (the first movie,
// or empty), ScreenPlayMode, ScreenPassword, ScreenRestore, ScreenPlayCount
// and ScreenPlayTime, in that order. Throws EFCreateError when the list cannot
// be saved (then nothing is written) and ERegistryException when a value
// cannot be written.
void RunFirstStartSetup(TRegistry& key, const QString& dataDir);
