// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogindPower.h"

#include <QDBusMessage>

LogindPower::LogindPower(const QDBusConnection& bus) : m_bus(bus) {}

void LogindPower::shutdown(bool powerOff)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"),
        powerOff ? QStringLiteral("PowerOff") : QStringLiteral("Reboot"));
    // interactive = false: no authentication prompt; a user who may not
    // shut down gets a refusal, which nobody waits for.
    call << false;
    if (!m_bus)
        m_bus = QDBusConnection::systemBus();
    m_bus->send(call);
}
