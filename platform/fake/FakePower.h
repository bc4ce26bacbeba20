// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Power.h"

#include <QList>

// Records the requests; nothing is ever turned off.
class FakePower final : public IPower
{
public:
    void shutdown(bool powerOff) override { requests.append(powerOff); }

    QList<bool> requests; // true: power off, false: restart
};
