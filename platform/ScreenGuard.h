// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>

class QWidget;

// Holds the screen for the windows that cover it: the keyboard and the pointer
// for the program alone, and those windows mapped and above every other one
// whatever other programs (the window manager included) do to them.
class IScreenGuard
{
public:
    IScreenGuard() = default;
    virtual ~IScreenGuard() = default;
    IScreenGuard(const IScreenGuard&) = delete;
    IScreenGuard& operator=(const IScreenGuard&) = delete;

    enum class Grab
    {
        Held,
        KeyboardTaken, // another program holds the keyboard
        PointerTaken,  // another program holds the pointer
        Failed,        // refused for another reason (or no X11 display)
    };
    // Takes the keyboard and the pointer in one active grab, both or neither,
    // until release(). Keys then reach the program's focused window alone,
    // clicks its window under the pointer alone, and no binding of the window
    // manager or of any other program fires. Asking again while held keeps
    // the grab unbroken.
    virtual Grab grab() = 0;
    virtual void release() = 0;
    // Keeps the windows of `windows` mapped (those shown), above every other
    // window, the last one topmost and focused, until called with another
    // list (empty: none). Acts soon after, from the event loop. Widgets, not
    // their native windows: a toolkit may make those anew (as for OpenGL).
    virtual void keep(const QList<QWidget*>& windows) = 0;
    // Maps, raises and focuses the kept windows at once.
    virtual void restore() = 0;
};
