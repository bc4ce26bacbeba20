// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The X display `display` (as in $DISPLAY) as "host:number": the screen
// number is dropped and "unix" is the local host, so ":0", ":0.0" and
// "unix:0.1" are all ":0". A name that is not of that form comes back as it
// is; an empty one stays empty.
QString NormalisedDisplay(const QString& display);

// A file-name-safe name for the per-display folder of a session's files
// ("display-0", "display-host-10"); empty for an empty display.
QString DisplayFolderName(const QString& display);
