// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/CompositorWatch.h"

// A compositing manager that the test starts and stops with set().
class FakeCompositorWatch final : public ICompositorWatch
{
public:
    bool compositing() const override { return m_compositing; }
    void setChanged(std::function<void(bool)> handler) override { m_changed = std::move(handler); }

    // Reports a change only when the state changes, as the real watch does.
    void set(bool compositing)
    {
        if (compositing == m_compositing)
            return;
        m_compositing = compositing;
        if (m_changed)
            m_changed(compositing);
    }

private:
    bool m_compositing = false;
    std::function<void(bool)> m_changed;
};
