// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalServerSingleInstance.h"

#include "DisplayName.h"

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
    // Never QLocalServer::removeServer() first: that would steal the name from
    // a running instance.
    return m_server.listen(full);
}
