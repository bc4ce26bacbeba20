// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalServerSingleInstance.h"

#include "DisplayName.h"

#include <QLocalSocket>
#include <QTimer>

#include <unistd.h>

bool LocalServerSingleInstance::acquire(const QString& name)
{
    if (m_server.isListening())
        return false;
    m_server.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    // One per user and X display: the tray and the desktop a program lives on
    // belong to one session, and a second session of the same user (or a
    // private test desktop) gets its own instance. ":0" and ":0.0" are one
    // display: compared as text they would give two instances on one desktop.
    QString full = QStringLiteral("%1-%2").arg(name).arg(::getuid());
    const QString display = NormalisedDisplay(qEnvironmentVariable("DISPLAY"));
    if (!display.isEmpty())
        full += QLatin1Char('-') + display;
    m_name = full;
    // Never QLocalServer::removeServer() first: that would steal the name from
    // a running instance.
    return m_server.listen(full);
}

namespace {

const QByteArray Reminder = QByteArrayLiteral("again\n");
constexpr int ReminderWaitMs = 1000;

} // namespace

bool LocalServerSingleInstance::remindHolder()
{
    if (m_name.isEmpty() || m_server.isListening())
        return false;
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(ReminderWaitMs))
        return false;
    socket.write(Reminder);
    const bool sent = socket.waitForBytesWritten(ReminderWaitMs);
    socket.disconnectFromServer();
    return sent;
}

void LocalServerSingleInstance::onReminded(std::function<void()> reminded)
{
    m_reminded = std::move(reminded);
    QObject::connect(&m_server, &QLocalServer::newConnection, &m_server,
                     [this] { takeConnection(); });
}

void LocalServerSingleInstance::takeConnection()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        // A connection that says nothing is not kept open.
        QTimer::singleShot(ReminderWaitMs, socket, &QLocalSocket::abort);
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            if (socket->bytesAvailable() < Reminder.size())
                return;
            const bool asked = socket->read(Reminder.size()) == Reminder;
            socket->abort();
            if (asked && m_reminded)
                m_reminded();
        });
    }
}
