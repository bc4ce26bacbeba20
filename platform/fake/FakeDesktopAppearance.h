// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/DesktopAppearance.h"

// A desktop whose wallpaper and colour the test sets, and which tells of a
// change when the test calls notify() (after setting the values it likes).
class FakeDesktopAppearance final : public IDesktopAppearance
{
public:
    std::optional<QString> wallpaper() override
    {
        ++wallpaperReads;
        return picture;
    }
    std::optional<QString> backgroundColour() override { return colour; }
    bool setChanged(std::function<void()> handler) override
    {
        m_changed = std::move(handler);
        return notifies && m_changed;
    }

    // Calls the handler, as the real desktop does after a change.
    void notify()
    {
        if (notifies && m_changed)
            m_changed();
    }
    bool hasHandler() const { return static_cast<bool>(m_changed); }

    std::optional<QString> picture;
    std::optional<QString> colour;
    // False: a desktop without change notifications.
    bool notifies = true;
    int wallpaperReads = 0;

private:
    std::function<void()> m_changed;
};
