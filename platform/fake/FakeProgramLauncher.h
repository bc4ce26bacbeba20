// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ProgramLauncher.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QUrl>

// Programs exist only where a test puts them; starts and opened addresses are
// recorded.
class FakeProgramLauncher final : public IProgramLauncher
{
public:
    struct Start
    {
        QString program;
        QStringList arguments;
    };

    bool isExecutable(const QString& path) override { return executables.contains(path); }
    QString findOnPath(const QString& name) override { return onPath.value(name); }
    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        started.append(Start{program, arguments});
        return startResult;
    }
    bool openUrl(const QUrl& url) override
    {
        openedUrls.append(url);
        return true;
    }

    QSet<QString> executables;     // full paths
    QMap<QString, QString> onPath; // name -> full path
    QList<Start> started;
    QList<QUrl> openedUrls;
    bool startResult = true;
};
