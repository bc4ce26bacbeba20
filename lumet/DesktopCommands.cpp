// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopCommands.h"

#include "platform/ProgramLauncher.h"

#include <QList>
#include <QSet>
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

namespace {

struct DateTimeTool
{
    const char* program;
    const char* argument; // nullptr: none
    // The desktops (as XDG_CURRENT_DESKTOP names them) whose own tool it is.
    QStringList desktops;
    // Whether it also runs on other desktops: GNOME's settings refuse to.
    bool runsElsewhere;
};

const QList<DateTimeTool>& dateTimeTools()
{
    static const QList<DateTimeTool> tools = {
        {"gnome-control-center", "datetime", {"GNOME", "Unity"}, false},
        {"systemsettings", "kcm_clock", {"KDE"}, true},
        {"kcmshell6", "kcm_clock", {"KDE"}, true},
        {"kcmshell5", "kcm_clock", {"KDE"}, true},
        {"mate-time-admin", nullptr, {"MATE"}, true},
        {"cinnamon-settings", "calendar", {"X-Cinnamon", "Cinnamon"}, true},
        {"lxqt-admin-time", nullptr, {"LXQt"}, true},
        {"time-admin", nullptr, {}, true},
    };
    return tools;
}

bool startTool(IProgramLauncher& launcher, const DateTimeTool& tool)
{
    const QString path = launcher.findOnPath(QString::fromLatin1(tool.program));
    if (path.isEmpty())
        return false;
    QStringList arguments;
    if (tool.argument)
        arguments.append(QString::fromLatin1(tool.argument));
    return launcher.startDetached(path, arguments);
}

} // namespace

bool OpenDateTimeSettings(IProgramLauncher& launcher, const QString& currentDesktop)
{
    QSet<const DateTimeTool*> tried;
    // The desktop's own tool first, for each name the session gives in turn
    // ("ubuntu:GNOME").
    for (const QString& desktop : currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        for (const DateTimeTool& tool : dateTimeTools()) {
            if (!tool.desktops.contains(desktop, Qt::CaseInsensitive) || tried.contains(&tool))
                continue;
            tried.insert(&tool);
            if (startTool(launcher, tool))
                return true;
        }
    }
    // A desktop without one of its own (Xfce) or an unknown one: any
    // installed tool that runs there.
    for (const DateTimeTool& tool : dateTimeTools()) {
        if (tool.runsElsewhere && !tried.contains(&tool) && startTool(launcher, tool))
            return true;
    }
    return false;
}
