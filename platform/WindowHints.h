// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWindow;

// How the desktop treats the program's windows.
class IWindowHints
{
public:
    IWindowHints() = default;
    virtual ~IWindowHints() = default;
    IWindowHints(const IWindowHints&) = delete;
    IWindowHints& operator=(const IWindowHints&) = delete;

    // Keeps `window` out of the taskbar and the pager. Call it after the
    // native window exists and before it is mapped; the window manager drops
    // the hint when a window is hidden, so call it at every show. Does
    // nothing when `window` has no native window yet or the display is not
    // X11.
    virtual void skipTaskbar(QWindow* window) = 0;
};
