// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Power.h"

#include <QList>

// Records the requests; nothing is ever turned off. A test refuses a request
// at once (`refuseWith`), or later by calling its `refused` (kept in
// `answers`).
class FakePower final : public IPower
{
public:
    void shutdown(bool powerOff, Refused refused) override
    {
        requests.append(powerOff);
        if (!refuseWith.isEmpty() && refused)
            refused(refuseWith);
        answers.append(std::move(refused));
    }

    QString refuseWith;   // non-empty: every request is refused with it
    QList<bool> requests; // true: power off, false: restart
    QList<Refused> answers;
};
