// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ProgramLauncher.h"

// Stateless bridge from the launcher interface to Qt's process, path and desktop services.
class QtProgramLauncher final : public IProgramLauncher
{
public:
    bool isExecutable(const QString& path) override;
    // Empty when nothing is found.
    QString findOnPath(const QString& name) override;
    bool startDetached(const QString& program, const QStringList& arguments) override;
    bool openUrl(const QUrl& url) override;
};
