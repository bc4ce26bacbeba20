// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/web/WebEngineEnvironment.h"

// The player library's web engine needs the process set up before the
// application object exists; nimbra's main() calls this first. It costs
// nothing and loads nothing of the engine.
inline void PrepareShockwaveFlashProcess()
{
    prepareWebEngineProcess();
}
