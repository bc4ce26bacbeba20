// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>
#include <optional>

// The running desktop's wallpaper and background colour. The texts are only
// compared with the previous ones: any change of picture or colour gives
// another text. Reading them is cheap, but a caller that follows them should
// wait for the change notification rather than ask again and again.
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

    // `handler` is called on the thread of the event loop, never from inside
    // wallpaper() or backgroundColour(), after wallpaper() or
    // backgroundColour() may have come to give another text. A call may come
    // when nothing changed, and one call may stand for several changes: the
    // handler reads the values again and compares. Replaces an earlier
    // handler; an empty one stops the calls.
    //
    // Returns whether such calls will come. False: this desktop has no
    // source of change notifications (or the handler is empty), and a
    // caller that follows the values has to read them again from time to
    // time. Only the values this object gives are covered, not what a
    // caller reads elsewhere when it gives nullopt.
    virtual bool setChanged(std::function<void()> handler) = 0;
};
