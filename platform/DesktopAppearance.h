// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// The running desktop's wallpaper and background colour, asked about once a
// second, so each call must be cheap. The texts are only compared with the
// previous ones: any change of picture or colour gives another text.
class IDesktopAppearance
{
public:
    IDesktopAppearance() = default;
    virtual ~IDesktopAppearance() = default;
    IDesktopAppearance(const IDesktopAppearance&) = delete;
    IDesktopAppearance& operator=(const IDesktopAppearance&) = delete;

    // nullopt when this desktop gives no wallpaper setting that can be read.
    virtual std::optional<QString> wallpaper() = 0;
    // nullopt when this desktop gives no background colour that can be read.
    virtual std::optional<QString> backgroundColour() = 0;
};
