// SPDX-License-Identifier: GPL-3.0-or-later
#include "MenuState.h"

MenuState ComputeMenuState(const MenuInputs& in)
{
    MenuState out;
    out.showLumetCaption =
        in.showLumet ? QStringLiteral("Hide Lumet") : QStringLiteral("Show Lumet");
    out.commandsEnabled = in.commandsEnabled;
    out.chimeTimer = in.alarmClock;
    // A task timer with nothing to run is shown, and kept, off.
    out.taskTimer = in.startTask && in.taskCount > 0;
    out.startTimerCaption =
        out.taskTimer ? QStringLiteral("Stop Task Timer") : QStringLiteral("Start Task Timer");
    return out;
}
