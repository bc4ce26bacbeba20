// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalServerSingleInstance.h"

#include "DisplayName.h"

#include <QLocalSocket>
#include <QPointer>

#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr char kShowRequest[] = "show\n";
constexpr char kTaken[] = "ok\n";

// Only a process of the holder's own user may ask anything of it.
bool fromOwnUser(const QLocalSocket* socket)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED,
                        &peer, &size) == 0 &&
           peer.uid == ::getuid();
}

} // namespace

bool LocalServerSingleInstance::acquire(const QString& name)
{
    if (m_server.isListening())
        return false;
    m_server.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    // One per user and X display: the tray and the desktop a program lives on
    // belong to one session, and a second session of the same user (or a
    // private test desktop) gets its own instance. ":0" and ":0.0" are one
    // display: compared as text they would give two instances on one desktop.
    m_name = QStringLiteral("%1-%2").arg(name).arg(::getuid());
    const QString display = NormalisedDisplay(qEnvironmentVariable("DISPLAY"));
    if (!display.isEmpty())
        m_name += QLatin1Char('-') + display;
    // Never QLocalServer::removeServer() first: that would steal the name from
    // a running instance.
    if (!m_server.listen(m_name))
        return false;
    QObject::connect(&m_server, &QLocalServer::newConnection, &m_server, [this] {
        while (QLocalSocket* socket = m_server.nextPendingConnection())
            serve(socket);
    });
    return true;
}

void LocalServerSingleInstance::serve(QLocalSocket* socket)
{
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!fromOwnUser(socket)) {
        socket->abort();
        return;
    }
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > 64)
                socket->abort(); // not a request of ours
            return;
        }
        const QByteArray line = socket->readLine(64);
        if (line != kShowRequest) {
            socket->abort();
            return;
        }
        // Answered first: the asking start may end while the handler runs
        // (it can open a message box).
        socket->write(kTaken);
        socket->flush();
        socket->disconnectFromServer();
        if (m_handler)
            m_handler();
    });
}

void LocalServerSingleInstance::onRequest(std::function<void()> handler)
{
    m_handler = std::move(handler);
}

bool LocalServerSingleInstance::requestHolder()
{
    if (m_name.isEmpty() || m_server.isListening())
        return false;
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(3000))
        return false;
    socket.write(kShowRequest);
    if (!socket.waitForBytesWritten(3000))
        return false;
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(5000))
            return false;
    return socket.readLine(16) == kTaken;
}
