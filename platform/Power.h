// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

// Turning the computer off or restarting it, as a timed task does: without a
// question of the program's own, though the desktop may ask for a password
// where the system wants one.
class IPower
{
public:
    IPower() = default;
    virtual ~IPower() = default;
    IPower(const IPower&) = delete;
    IPower& operator=(const IPower&) = delete;

    // Called with the reason in words (lower case, no full stop), later and
    // at most once, when the system refused, was blocked or did not answer.
    using Refused = std::function<void(const QString& reason)>;

    // Asks the system to turn itself off (`powerOff`) or to restart. Returns
    // at once, never waiting for the answer; `refused` (may be empty) hears
    // of a failure. Nothing is called when the request was granted.
    virtual void shutdown(bool powerOff, Refused refused) = 0;
};
