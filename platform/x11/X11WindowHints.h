// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/WindowHints.h"

class X11WindowHints final : public IWindowHints
{
public:
    void skipTaskbar(QWindow* window) override;

    // Offers the window manager no close, minimise, maximise, resize or
    // full screen for `window`, and no frame (Motif hints: functions and
    // decorations). Call it after the native window exists; Qt rewrites the
    // hints when the window's flags change, so call it again after that.
    static void offerMoveOnly(QWindow* window);
};
