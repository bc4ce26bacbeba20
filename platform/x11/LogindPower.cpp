// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogindPower.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QStringList>

#include <memory>

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");

QString withoutFullStop(QString text)
{
    text = text.trimmed();
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

bool unanswered(const QDBusMessage& reply)
{
    const QString name = reply.errorName();
    return name == QStringLiteral("org.freedesktop.DBus.Error.NoReply") ||
           name == QStringLiteral("org.freedesktop.DBus.Error.Timeout") ||
           name == QStringLiteral("org.freedesktop.DBus.Error.TimedOut");
}

QString errorReason(const QDBusMessage& reply)
{
    if (unanswered(reply))
        return QStringLiteral("the system did not answer");
    if (reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"))
        return QStringLiteral("the system's login manager is not running");
    if (reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.Disconnected"))
        return QStringLiteral("the system bus cannot be reached");
    const QString message = withoutFullStop(reply.errorMessage());
    return message.isEmpty() ? reply.errorName() : message;
}

// The "who" and "why" of each inhibitor in ListInhibitors' answer
// (a(ssssuu): what, who, why, mode, uid, pid) that blocks shutting down.
QStringList shutdownBlockers(const QDBusMessage& reply)
{
    QStringList blockers;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty() ||
        reply.signature() != QStringLiteral("a(ssssuu)"))
        return blockers;
    const auto list = reply.arguments().constFirst().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString what, who, why, mode;
        uint uid = 0, pid = 0;
        list.beginStructure();
        list >> what >> who >> why >> mode >> uid >> pid;
        list.endStructure();
        if (mode != QStringLiteral("block") ||
            !what.split(QLatin1Char(':')).contains(QStringLiteral("shutdown")))
            continue;
        const QString reason = withoutFullStop(why);
        blockers.append(reason.isEmpty()
                            ? QStringLiteral("\"%1\" is blocking it").arg(who)
                            : QStringLiteral("\"%1\" is blocking it (%2)").arg(who, reason));
    }
    list.endArray();
    return blockers;
}

} // namespace

LogindPower::LogindPower(const QDBusConnection& bus) : m_bus(bus) {}

LogindPower::LogindPower(const QDBusConnection& bus, Timeouts timeouts)
    : m_bus(bus), m_timeouts(timeouts)
{
}

void LogindPower::call(const QString& method, const QList<QVariant>& arguments, int timeoutMs,
                       bool interactive, std::function<void(const QDBusMessage&)> done)
{
    if (!m_bus)
        m_bus = QDBusConnection::systemBus();
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kManager, method);
    message.setArguments(arguments);
    message.setInteractiveAuthorizationAllowed(interactive);
    auto* watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(message, timeoutMs), &m_calls);
    auto answered = std::make_shared<bool>(false);
    const auto finish = [watcher, answered, done = std::move(done)] {
        if (*answered)
            return;
        *answered = true;
        watcher->deleteLater();
        done(watcher->reply());
    };
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &m_calls, finish);
    // A call that failed at once (no bus) never signals its end; its answer
    // still comes from the event loop, never from inside the request.
    if (watcher->isFinished())
        QMetaObject::invokeMethod(&m_calls, finish, Qt::QueuedConnection);
}

void LogindPower::shutdown(bool powerOff, Refused refused)
{
    if (!refused)
        refused = [](const QString&) {};
    call(powerOff ? QStringLiteral("CanPowerOff") : QStringLiteral("CanReboot"), {},
         m_timeouts.queryMs, false, [this, powerOff, refused](const QDBusMessage& answer) {
             onCanAnswer(powerOff, answer, refused);
         });
}

void LogindPower::onCanAnswer(bool powerOff, const QDBusMessage& answer, const Refused& refused)
{
    if (answer.type() != QDBusMessage::ReplyMessage) {
        refused(errorReason(answer));
        return;
    }
    const QString can =
        answer.arguments().isEmpty() ? QString() : answer.arguments().constFirst().toString();
    if (can == QStringLiteral("yes") || can == QStringLiteral("challenge")) {
        // "challenge": the desktop's agent asks for the password.
        request(powerOff, refused);
    } else if (can == QStringLiteral("na")) {
        refused(QStringLiteral("the system does not support it"));
    } else {
        refuseNamingBlockers(QStringLiteral("the system does not allow it"), refused);
    }
}

void LogindPower::request(bool powerOff, const Refused& refused)
{
    call(powerOff ? QStringLiteral("PowerOff") : QStringLiteral("Reboot"), {QVariant(true)},
         m_timeouts.requestMs, true, [this, refused](const QDBusMessage& answer) {
             if (answer.type() == QDBusMessage::ReplyMessage)
                 return; // granted: the system is going down
             if (unanswered(answer))
                 refused(errorReason(answer));
             else
                 refuseNamingBlockers(errorReason(answer), refused);
         });
}

void LogindPower::refuseNamingBlockers(const QString& otherwise, const Refused& refused)
{
    call(QStringLiteral("ListInhibitors"), {}, m_timeouts.queryMs, false,
         [otherwise, refused](const QDBusMessage& answer) {
             const QStringList blockers = shutdownBlockers(answer);
             refused(blockers.isEmpty() ? otherwise : blockers.join(QStringLiteral("; ")));
         });
}
