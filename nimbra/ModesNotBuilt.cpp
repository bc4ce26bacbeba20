// SPDX-License-Identifier: GPL-3.0-or-later
#include "nimbra/Modes.h"

// Modes whose windows are not built yet end at once.
int RunScreenSaverMode()
{
    return 0;
}
int RunPreviewMode(const QString&)
{
    return 0;
}
int RunHackMode(const QStringList&)
{
    return 0;
}
