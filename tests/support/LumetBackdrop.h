// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/DesktopSession.h"

// Where lumet on `desktop` keeps its backdrop: a folder of its display in the
// runtime folder.
inline QString lumetBackdropFile(const DesktopSession& desktop)
{
    return desktop.runtimeDir() + QStringLiteral("/display-") + desktop.display().mid(1) +
           QStringLiteral("/_bg.tmp");
}
