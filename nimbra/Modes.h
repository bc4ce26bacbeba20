// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The screen saver's modes. Each runs inside the running QApplication until
// its window closes and returns the program's exit code. Each makes the real
// platform objects it needs itself.

// Full screen ("/s"): the movie list played over every monitor until input.
int RunScreenSaverMode();
// Configure ("/c", or no argument): the settings dialog.
int RunConfigureMode();
// Preview ("/p <id>"): the current movie inside the host window `hostWindow`
// (an X11 window id in decimal, as given on the command line).
int RunPreviewMode(const QString& hostWindow);
// Inside a screen-saver host ("-root", "-window-id <id>"): the movie list
// played in the host's window; `arguments` are the program's arguments
// without the program name.
int RunHackMode(const QStringList& arguments);
