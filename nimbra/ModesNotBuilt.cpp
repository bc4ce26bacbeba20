// SPDX-License-Identifier: GPL-3.0-or-later
#include "nimbra/Modes.h"

// Modes whose windows are not built yet end at once.
int RunHackMode(const QStringList&) { return 0; }
