// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

enum class NimbraMode
{
    Configure,   // "/c", "-c", or no argument: the settings dialog
    Preview,     // "/p", "-p": the current movie inside the host window
    ScreenSaver, // "/s", "-s": the full-screen player
    Hack,        // "-root", "-window-id ID": inside a screen-saver host
    Unknown,     // anything else: no window, exit code 1
};

// The first argument upper-cased and cut to its first two characters, so that
// "/s:123" and "/S" are one mode; empty without arguments.
QString ModeText(const QStringList& arguments);

// The mode that `arguments` (without the program name) ask for.
NimbraMode ChooseMode(const QStringList& arguments);

// A few lines for standard error when no mode matches.
QString UsageText(const QString& programName);
