// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Clock.h"

// Gives a time that stands still until advance() or a write to current moves it.
class FakeClock final : public IClock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(12, 0)))
        : current(std::move(start))
    {
    }
    QDateTime now() const override { return current; }
    // A negative count turns the clock back.
    void advance(qint64 msecs) { current = current.addMSecs(msecs); }

    QDateTime current;
};
