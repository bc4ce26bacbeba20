// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Power.h"

#include <QDBusConnection>
#include <QObject>

#include <optional>

class QDBusMessage;
class QDBusPendingCall;

// logind's PowerOff / Reboot on the system bus, asked first whether it may
// (CanPowerOff / CanReboot) and called with interactive authentication, so
// that the desktop's polkit agent can ask for a password. Every call is
// asynchronous. A refusal names the inhibitor that blocks it when logind
// lists one. A test passes the bus of a fake login1 instead.
class LogindPower final : public IPower
{
public:
    struct Timeouts
    {
        int queryMs = 25000; // CanPowerOff, ListInhibitors
        // The request itself waits while the user answers the password
        // prompt.
        int requestMs = 180000;
    };

    // The system bus, connected at the first request: a program whose tasks
    // never turn anything off needs no bus.
    LogindPower() = default;
    explicit LogindPower(const QDBusConnection& bus);
    LogindPower(const QDBusConnection& bus, Timeouts timeouts);
    void shutdown(bool powerOff, Refused refused) override;

private:
    void onCanAnswer(bool powerOff, const QDBusMessage& answer, const Refused& refused);
    void request(bool powerOff, const Refused& refused);
    // Refuses with the inhibitors that block shutting down, else `otherwise`.
    void refuseNamingBlockers(const QString& otherwise, const Refused& refused);
    void call(const QString& method, const QList<QVariant>& arguments, int timeoutMs,
              bool interactive, std::function<void(const QDBusMessage&)> done);

    std::optional<QDBusConnection> m_bus;
    Timeouts m_timeouts;
    // Parent of the calls under way: answers that come after this object is
    // gone reach nobody.
    QObject m_calls;
};
