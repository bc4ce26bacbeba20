// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/SystemBlanker.h"

// Keeps a flag, not a nesting count: one release() undoes any number of holdOff() calls.
class FakeSystemBlanker final : public ISystemBlanker
{
public:
    void holdOff() override
    {
        held = true;
        ++holdCalls;
    }
    void release() override { held = false; }

    bool held = false;
    int holdCalls = 0;
};
