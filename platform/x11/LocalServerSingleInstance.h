// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/SingleInstance.h"

#include <QLocalServer>
#include <QString>

class QLocalSocket;

// The name is a listening socket in the abstract namespace
// ("<name>-<uid>-<display>"): no file is left behind, and the kernel releases
// it when the process dies however it dies. A later start's request comes as
// one line over a connection to that socket; the abstract namespace checks no
// file permissions, so the holder takes requests only from its own user.
class LocalServerSingleInstance final : public ISingleInstance
{
public:
    bool acquire(const QString& name) override;
    void onRequest(std::function<void()> handler) override;
    bool requestHolder() override;

private:
    void serve(QLocalSocket* socket);

    QLocalServer m_server;
    QString m_name;
    std::function<void()> m_handler;
};
