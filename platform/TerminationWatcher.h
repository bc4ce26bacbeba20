// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

// Tells the program that it is asked to end from outside: by a signal (kill,
// Ctrl+C in a terminal, hang-up) or by the end of the desktop session.
class ITerminationWatcher
{
public:
    ITerminationWatcher() = default;
    virtual ~ITerminationWatcher() = default;
    ITerminationWatcher(const ITerminationWatcher&) = delete;
    ITerminationWatcher& operator=(const ITerminationWatcher&) = delete;

    // From now on `onRequest` runs on the user-interface thread, from the
    // event loop, whenever such a request arrives; a modal dialog up at that
    // moment, or shown after it, is rejected so that none holds the end. Returns false when the
    // requests cannot be watched (the program then ends the default way).
    virtual bool watch(std::function<void()> onRequest) = 0;
};
