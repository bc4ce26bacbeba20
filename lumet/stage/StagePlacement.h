// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QRect>
#include <QSize>

struct TSwfInfo;

// Which caller places the stage; each follows its own rule.
enum class StageRule
{
    Startup, // start-up, and showing a character whose stage was never built:
             // brought onto a monitor
    Menu,    // a file chosen from the "Lumet Files" submenu: pulled back on screen
    Dialog,  // a file chosen with "Select Lumet File...": pulled on screen when it fits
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

// The monitor that holds the largest part of `stage`: the first of
// `monitors` (the primary) when none holds any; an empty rectangle when
// there are no monitors.
QRect StageMonitor(const QRect& stage, const QList<QRect>& monitors);

// The stage rectangle that `rule` gives for a stage of `size` whose corner
// was `corner`, on a desktop of `monitors` (the primary first). The default
// corner is 50 pixels in from the primary's top right corner. At start-up a
// stage that overlaps a monitor stays on it (a stage left on another monitor
// comes back there) and one on no monitor comes back at the default corner;
// the menu rule pulls the stage inside the monitor it stands on, and the
// start-up and dialog rules do the same for a stage that fits that monitor.
QRect PlaceStageRect(StageRule rule, StageCorner corner, QSize size, const QList<QRect>& monitors);
