// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/TrayPresence.h"

// A tray that is there or not, as the test says.
class FakeTrayPresence final : public ITrayPresence
{
public:
    bool available() override { return present; }

    bool present = true;
};
