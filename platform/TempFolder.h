// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The user's own temporary folder.
class ITempFolder
{
public:
    ITempFolder() = default;
    virtual ~ITempFolder() = default;
    ITempFolder(const ITempFolder&) = delete;
    ITempFolder& operator=(const ITempFolder&) = delete;

    // A folder that only this user can read or write, ending in "/": the
    // session's runtime folder when there is one, else a folder of this user
    // under the system's temporary folder. Never a place another user could
    // have prepared (a link, a folder of theirs). Empty when no such folder
    // can be had.
    virtual QString userTempDir() = 0;
};
