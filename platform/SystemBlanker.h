// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The desktop's own screen blanker and locker, held off while the screen
// saver plays, so that it neither blanks the movie nor locks the session
// behind the saver's back.
class ISystemBlanker
{
public:
    ISystemBlanker() = default;
    virtual ~ISystemBlanker() = default;
    ISystemBlanker(const ISystemBlanker&) = delete;
    ISystemBlanker& operator=(const ISystemBlanker&) = delete;

    // From now on the blanker stays off, until release() or the end of the
    // process (which releases it too, however the process ends). Failures
    // are silent: the blanker then runs as before.
    virtual void holdOff() = 0;
    // Lets the blanker run again; nothing when it is not held off.
    virtual void release() = 0;
};
