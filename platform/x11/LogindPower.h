// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Power.h"

#include <QDBusConnection>

// logind's PowerOff / Reboot on the system bus. The bus is a constructor
// argument so that a test can point it at a private bus with a fake login1.
class LogindPower final : public IPower
{
public:
    explicit LogindPower(const QDBusConnection& bus = QDBusConnection::systemBus());
    void shutdown(bool powerOff) override;

private:
    QDBusConnection m_bus;
};
