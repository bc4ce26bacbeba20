// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/DesktopAppearance.h"

// A desktop whose wallpaper and colour the test sets.
class FakeDesktopAppearance final : public IDesktopAppearance
{
public:
    std::optional<QString> wallpaper() override { return picture; }
    std::optional<QString> backgroundColour() override { return colour; }

    std::optional<QString> picture;
    std::optional<QString> colour;
};
