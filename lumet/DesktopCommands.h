// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class IProgramLauncher;

// Starts the screen saver in full-screen mode: the "nimbra" beside lumet in
// `programDir` (ending in "/"), else the one on PATH, with "/s". Returns
// whether one was started; lumet neither waits for it nor talks to it.
bool StartScreenSaver(IProgramLauncher& launcher, const QString& programDir);

// Opens the desktop's date and time settings: the first applet of a fixed
// list that is installed. Returns false when none is (or it fails to start).
bool OpenDateTimeSettings(IProgramLauncher& launcher);
