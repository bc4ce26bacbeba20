// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The folder a file chooser opens in: that of `lastFile` (the file chosen
// last with it, or the one its field holds) when that folder is there, else
// `preferred` when it is there, else the user's home folder. Never the
// program's working folder, which means nothing to the user.
QString ChooserFolder(const QString& lastFile, const QString& preferred = QString());

// The user's music folder (XDG_MUSIC_DIR), where the sound choosers start.
QString MusicFolder();
