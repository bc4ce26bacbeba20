// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/web/WebEngineEnvironment.h"

// The player library's web engine reads its environment when it starts;
// nimbra's main() calls this first. It costs nothing and loads nothing: the
// OpenGL context the engine shares is made by LoadShockwaveFlash() only, after
// the first window is on screen (sharing contexts from the start would load
// OpenGL before that window could appear).
inline void PrepareShockwaveFlashProcess()
{
    prepareWebEngineEnvironment();
}
