// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class IProgramLauncher;

// Starts the screen saver in full-screen mode: the "nimbra" beside lumet in
// `programDir` (ending in "/"), else the one on PATH, with "/s". Returns
// whether one was started; lumet neither waits for it nor talks to it.
bool StartScreenSaver(IProgramLauncher& launcher, const QString& programDir);

// Opens the date and time settings of the desktop named by `currentDesktop`
// (XDG_CURRENT_DESKTOP: names joined by ":") when its own tool is installed,
// else the first installed tool of the other desktops that runs on any
// desktop. Returns false when none could be started.
bool OpenDateTimeSettings(IProgramLauncher& launcher, const QString& currentDesktop);
