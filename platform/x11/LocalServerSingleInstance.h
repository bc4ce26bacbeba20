// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/SingleInstance.h"

#include <QLocalServer>

// The name is a listening socket in the abstract namespace
// ("<name>-<uid>-<display>"): no file is left behind, and the kernel releases
// it when the process dies however it dies.
//
// A later start's request is one fixed word sent through that socket; the
// holder reads no more than that from a connection, and anything else is
// dropped. Any local program can connect, so the request asks only for what
// is harmless to repeat.
class LocalServerSingleInstance final : public ISingleInstance
{
public:
    bool acquire(const QString& name) override;
    bool remindHolder() override;
    void onReminded(std::function<void()> reminded) override;

private:
    void takeConnection();

    QLocalServer m_server;
    QString m_name;
    std::function<void()> m_reminded;
};
