// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/WaylandSession.h"

// The screen saver's modes are not built yet: every mode ends at once.
int main()
{
    // Its full-screen window, keyboard grab and window list are X11's: under
    // Wayland, through XWayland. Before the application object.
    UseXcbUnderWayland();
    return 0;
}
