// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopCommands.h"

#include "platform/ProgramLauncher.h"

#include <QStringList>

// Each function settles on one program path, then makes a single detached start whose result it
// returns. False therefore means either that nothing was found or that the start failed.
bool StartScreenSaver(IProgramLauncher& launcher, const QString& programDir)
{
    const QString name = QStringLiteral("nimbra");
    // Joined as is: "/opt/lumet" without its final slash would give "/opt/lumetnimbra".
    QString program = programDir + name;
    if (!launcher.isExecutable(program))
        program = launcher.findOnPath(name);
    if (program.isEmpty())
        return false;
    return launcher.startDetached(program, {QStringLiteral("/s")});
}

bool OpenDateTimeSettings(IProgramLauncher& launcher)
{
    struct Applet
    {
        const char* program;
        const char* argument; // nullptr: none
    };
    // The desktops' own applets, most common first.
    static const Applet applets[] = {
        {"gnome-control-center", "datetime"},
        {"systemsettings", "kcm_clock"},
        {"kcmshell5", "kcm_clock"},
        {"mate-time-admin", nullptr},
        {"lxqt-admin-time", nullptr},
        {"cinnamon-settings", "calendar"},
        {"time-admin", nullptr},
    };
    for (const Applet& applet : applets) {
        const QString path = launcher.findOnPath(QString::fromLatin1(applet.program));
        if (path.isEmpty())
            continue;
        QStringList arguments;
        if (applet.argument)
            arguments.append(QString::fromLatin1(applet.argument));
        // The first applet found decides: if its start fails, the later ones are not tried.
        return launcher.startDetached(path, arguments);
    }
    return false;
}
