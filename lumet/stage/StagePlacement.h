// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QSize>

struct TSwfInfo;

// Which caller places the stage; each follows its own rule.
enum class StageRule
{
    Startup, // start-up, and showing a character whose stage was never built
    Menu,    // a file chosen from the "Lumet Files" submenu: pulled back on screen
    Dialog,  // a file chosen with "Select Lumet File...": no correction
};

// The stage's size for a movie: its frame size, or 210 x 210 when the header
// gave none (Status below 1).
QSize StageSizeOf(const TSwfInfo& info);

// `size` scaled down, keeping its proportions, to fit inside `screen`; as it
// is when it fits already or there is no screen. A huge movie would
// otherwise make a window that costs gigabytes and most of the processor.
QSize FitStageSize(QSize size, QSize screen);

// The stage corner as stored: -1 means not placed yet.
struct StageCorner
{
    int left = -1;
    int top = -1;
};

// The stage rectangle that `rule` gives for a stage of `size` whose corner
// was `corner`, on a screen of `screen`. The default corner is
// (screen width - width - 50, 50).
QRect PlaceStageRect(StageRule rule, StageCorner corner, QSize size, QSize screen);
