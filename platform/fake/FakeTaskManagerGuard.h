// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/TaskManagerGuard.h"

class FakeTaskManagerGuard final : public ITaskManagerGuard
{
public:
    int closeTaskManagers() override
    {
        ++calls;
        return running;
    }

    int calls = 0;
    int running = 0; // task managers "found" at every call
};
