// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ClockChanges.h"

// Clock changes that the test reports with report().
class FakeClockChanges final : public IClockChanges
{
public:
    void setChanged(std::function<void()> handler) override { m_changed = std::move(handler); }

    void report()
    {
        if (m_changed)
            m_changed();
    }

private:
    std::function<void()> m_changed;
};
