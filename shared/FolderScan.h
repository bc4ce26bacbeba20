// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCollator>
#include <QString>
#include <QStringList>

class IMountTable;
class MovieList;

// The "*.swf" files directly in `folder` (no trailing slash needed), sorted
// ascending with FlatScanOrder(); full paths (folder + "/" + name) when
// `fullPaths`, else names only. A missing or unreadable folder gives an empty
// list.
QStringList ScanFolderFlat(const QString& folder, bool fullPaths);

// The order of ScanFolderFlat's results: the locale's comparison, ignoring
// letter case.
QCollator FlatScanOrder();

// Adds every "*.swf" file of `folder` and all its subfolders to `list`, each at
// its name position, skipping paths already listed; the selection is kept.
// Folders where `mounts` has a pseudo file system (procfs, sysfs, ...) are not
// entered. A linked folder whose real path lies inside the tree is scanned
// once, through that real path; a link that leads out of the tree is followed.
// A movie reached along several paths is offered once.
void ScanFolderTree(const QString& folder, MovieList& list, IMountTable& mounts);
