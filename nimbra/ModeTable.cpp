// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModeTable.h"

// Turns the command line into a start mode and supplies the usage text. ChooseMode tests the short
// options against the two characters ModeText leaves of the first argument, then compares the
// untouched argument with the long ones. Later arguments play no part in the choice.
QString ModeText(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return {};
    return arguments.first().toUpper().left(2);
}

NimbraMode ChooseMode(const QStringList& arguments)
{
    const QString mode = ModeText(arguments);
    if (arguments.isEmpty() || mode == QLatin1String("/C") || mode == QLatin1String("-C"))
        return NimbraMode::Configure;
    if (mode == QLatin1String("/P") || mode == QLatin1String("-P"))
        return NimbraMode::Preview;
    if (mode == QLatin1String("/S") || mode == QLatin1String("-S"))
        return NimbraMode::ScreenSaver;
    // Screen-saver hosts spell their options in full.
    const QString& first = arguments.first();
    // These match in full and in this case only, so "-ROOT" ends as Unknown. Calling first() is
    // valid because an empty list has already returned Configure.
    if (first == QLatin1String("-root") || first == QLatin1String("-window-id"))
        return NimbraMode::Hack;
    return NimbraMode::Unknown;
}

QString UsageText(const QString& programName)
{
    return QStringLiteral(
               "Usage: %1 [mode]\n"
               "  /s               play the movie list full screen until a key is pressed\n"
               "  /c               change the screen saver's settings (also with no mode)\n"
               "  /p ID            play the current movie inside the window ID\n"
               "  -root            play inside the screen-saver host's window\n"
               "  -window-id ID    play inside the window ID (hex or decimal)\n")
        .arg(programName);
}
