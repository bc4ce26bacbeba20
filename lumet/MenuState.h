// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What UpdateMenuState reads from the main window.
struct MenuInputs
{
    bool showLumet = false;
    bool commandsEnabled = false;
    bool alarmClock = false;
    bool startTask = false;
    int taskCount = 0;
};

// What UpdateMenuState sets: the two changing captions, the enabled state of
// the commands and whether the chime and the task timer run.
struct MenuState
{
    QString showLumetCaption;
    QString startTimerCaption;
    bool commandsEnabled = false;
    bool chimeTimer = false; // Timer1
    bool taskTimer = false;  // Timer2
};

MenuState ComputeMenuState(const MenuInputs& in);
