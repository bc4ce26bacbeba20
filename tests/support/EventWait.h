// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

// Lets the event loop run for `ms` milliseconds.
inline void pumpEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Lets the event loop run until `condition` holds or `timeoutMs` has passed;
// the default leaves room for the web engine's first frame on a loaded machine.
inline bool waitFor(const std::function<bool()>& condition, int timeoutMs = 90000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        pumpEvents(20);
    }
    return true;
}
