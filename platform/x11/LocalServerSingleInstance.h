// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/SingleInstance.h"

#include <QLocalServer>

// The name is a listening socket in the abstract namespace
// ("<name>-<uid>-<display>"): no file is left behind, and the kernel releases
// it when the process dies however it dies.
class LocalServerSingleInstance final : public ISingleInstance
{
public:
    bool acquire(const QString& name) override;

private:
    QLocalServer m_server;
};
