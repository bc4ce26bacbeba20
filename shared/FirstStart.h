// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class DataFolder;
class TRegistry;

// lumet's first-start setup, run at start when the program folder is new to
// the settings store.

// Whether the setup must run: the stored ApplicationDir (empty when absent)
// is empty or not exactly `programDir`. The comparison is case-sensitive, so
// the same folder spelled in other letter case counts as new.
bool FirstStartSetupNeeded(const QString& storedApplicationDir, const QString& programDir);

// The movie list after the setup: the user's `kept` list in its order, then
// each of the program's `offered` movies that it does not hold yet (exact
// path comparison), in their order.
QStringList MergedMovieList(const QStringList& kept, const QStringList& offered);

// Brings the user's "ScreenSaver.lit" up to date with the movies of
// `programDir`'s "ScreenSaver" folder (`programDir` ends in "/"): without a
// list in `data` it is built from them; an existing list keeps every entry and
// gains the movies it lacks (MergedMovieList), since another copy of the
// program must not cost the user their list. Makes the user's characters
// folder when it is missing (DataFolder::makeCharactersFolder; a failure
// there is not an error). Then writes into `key` (open on
// the Lumet key) ApplicationDir = `programDir`, ScreenSaverFile (the list's
// first entry, or empty), ScreenPlayMode, ScreenPassword, ScreenRestore,
// ScreenPlayCount and ScreenPlayTime, in that order. Throws EFOpenError when
// an existing list cannot be read and EFCreateError when the list cannot be
// saved (then no value is written), ERegistryException when a value cannot be
// written.
void RunFirstStartSetup(TRegistry& key, const QString& programDir, const DataFolder& data);
