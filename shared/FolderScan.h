// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class MovieList;

// The "*.swf" files directly in `folder` (no trailing slash needed), sorted
// ascending with the locale's case-insensitive comparison; full paths
// (folder + "/" + name) when `fullPaths`, else names only. A missing or
// unreadable folder gives an empty list.
QStringList ScanFolderFlat(const QString& folder, bool fullPaths);

// Adds every "*.swf" file of `folder` and all its subfolders to `list`, each at
// its name position, skipping paths already listed; the selection is kept.
void ScanFolderTree(const QString& folder, MovieList& list);
