// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>

// Local wall-clock time, injectable so that timer logic is tested without
// waiting.
class IClock
{
public:
    IClock() = default;
    virtual ~IClock() = default;
    IClock(const IClock&) = delete;
    IClock& operator=(const IClock&) = delete;

    virtual QDateTime now() const = 0;
};
