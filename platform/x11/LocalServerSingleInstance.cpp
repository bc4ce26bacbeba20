// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalServerSingleInstance.h"

#include <unistd.h>

bool LocalServerSingleInstance::acquire(const QString& name)
{
    if (m_server.isListening())
        return false;
    m_server.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    // Never QLocalServer::removeServer() first: that would steal the name from
    // a running instance.
    return m_server.listen(QStringLiteral("%1-%2").arg(name).arg(::getuid()));
}
