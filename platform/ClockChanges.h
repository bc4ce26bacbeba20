// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

// Moments at which the local wall clock moves under the timers, which run on
// the monotonic clock: the clock set (either way, by hand or by time
// synchronisation), the time zone changed, the machine back from suspend.
// A timer aimed at a wall-clock moment has to be aimed afresh after each.
class IClockChanges
{
public:
    IClockChanges() = default;
    virtual ~IClockChanges() = default;
    IClockChanges(const IClockChanges&) = delete;
    IClockChanges& operator=(const IClockChanges&) = delete;

    // `handler` is called on the thread of the event loop after each change,
    // once the new wall clock can be read. Several changes close together
    // may be reported once or several times. Replaces an earlier handler; an
    // empty one stops the calls.
    virtual void setChanged(std::function<void()> handler) = 0;
};
