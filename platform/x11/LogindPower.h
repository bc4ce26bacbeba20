// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Power.h"

#include <QDBusConnection>

#include <optional>

// logind's PowerOff / Reboot on the system bus. A test passes the bus of a
// fake login1 instead.
class LogindPower final : public IPower
{
public:
    // The system bus, connected at the first request: a program whose tasks
    // never turn anything off needs no bus.
    LogindPower() = default;
    explicit LogindPower(const QDBusConnection& bus);
    void shutdown(bool powerOff) override;

private:
    std::optional<QDBusConnection> m_bus;
};
