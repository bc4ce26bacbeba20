// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

// Whether a compositing manager runs on the screen, now and as it changes.
// With one, a window's transparent pixels show what lies below it; without
// one they show black.
class ICompositorWatch
{
public:
    ICompositorWatch() = default;
    virtual ~ICompositorWatch() = default;
    ICompositorWatch(const ICompositorWatch&) = delete;
    ICompositorWatch& operator=(const ICompositorWatch&) = delete;

    // Whether a compositing manager runs now, as last seen. False when the
    // display cannot be watched.
    virtual bool compositing() const = 0;
    // `handler` is called on the thread of the event loop, with the new
    // state, each time a compositing manager starts or stops. Replaces an
    // earlier handler; an empty one stops the calls.
    virtual void setChanged(std::function<void(bool compositing)> handler) = 0;
};
