// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Whether a movie's ActionScript 1/2 loads another movie into level 0 by
// name (`loadMovieNum(url, 0)`, `getURL(url, "_level0")`, in the main
// timeline, a sprite or an init action). Replacing level 0 unloads every
// other level, and the web player stops for good when it does that while
// another level is loaded: such a movie is played without a watcher beside
// it. A target computed at run time is not seen.
bool loadsIntoLevel0(const QByteArray& file);

// The same for the file at `path` (read up to its first 32 MiB); false when
// it cannot be read.
bool fileLoadsIntoLevel0(const QString& path);
