// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Turning the computer off or restarting it, as a timed task does: at once,
// without asking the user.
class IPower
{
public:
    IPower() = default;
    virtual ~IPower() = default;
    IPower(const IPower&) = delete;
    IPower& operator=(const IPower&) = delete;

    // Ask the system to turn itself off (`powerOff`) or to restart. Returns at
    // once without waiting for an answer; a refusal is not reported.
    virtual void shutdown(bool powerOff) = 0;
};
