// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/TerminationWatcher.h"

// request() stands for a signal or the end of the session.
class FakeTerminationWatcher final : public ITerminationWatcher
{
public:
    bool watch(std::function<void()> onRequest) override
    {
        callback = std::move(onRequest);
        return true;
    }
    void request()
    {
        if (callback)
            callback();
    }

    std::function<void()> callback;
};
