// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

// A name that at most one running process of the user's desktop session
// holds. The system frees it
// when the holder ends in any way (exit, crash, kill), so a dead instance
// never blocks the next start.
class ISingleInstance
{
public:
    ISingleInstance() = default;
    virtual ~ISingleInstance() = default;
    ISingleInstance(const ISingleInstance&) = delete;
    ISingleInstance& operator=(const ISingleInstance&) = delete;

    // Takes `name` for the life of this object. Returns false when another
    // process holds it already or it cannot be taken at all; the caller then
    // ends without disturbing the holder.
    virtual bool acquire(const QString& name) = 0;

    // After a refused acquire(): asks the holder to show itself again.
    // Returns whether it got the request.
    virtual bool remindHolder() { return false; }
    // While holding: `reminded` runs each time a later start asks.
    virtual void onReminded(std::function<void()> reminded) { Q_UNUSED(reminded) }
};
