// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Keeps task managers closed while the exit password is asked for, so that
// the saver cannot be ended from one behind its back.
class ITaskManagerGuard
{
public:
    ITaskManagerGuard() = default;
    virtual ~ITaskManagerGuard() = default;
    ITaskManagerGuard(const ITaskManagerGuard&) = delete;
    ITaskManagerGuard& operator=(const ITaskManagerGuard&) = delete;

    // Asks the first top-level window of every running task manager to
    // close. Returns how many windows were asked; 0 when none runs or the
    // processes or windows cannot be read (nothing is reported).
    virtual int closeTaskManagers() = 0;
};
