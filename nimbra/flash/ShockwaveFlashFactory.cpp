// SPDX-License-Identifier: GPL-3.0-or-later
#include "RuffleShockwaveFlash.h"

#include "nimbra/ShockwaveFlashLibrary.h"
#include "platform/web/WebEngineEnvironment.h"

extern "C" __attribute__((visibility("default"))) TShockwaveFlash*
nimbraCreateShockwaveFlash(QWidget* parent, const char* webDir)
{
    // The engine reads its environment when the first view starts it.
    prepareWebEngineEnvironment();
    return new RuffleShockwaveFlash(parent, QString::fromUtf8(webDir));
}

// The loader finds the factory by this type.
static_assert(std::is_same_v<decltype(&nimbraCreateShockwaveFlash), CreateShockwaveFlashFn>);
