// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class QUrl;

// Starting other programs without waiting for them, and opening web
// addresses in the user's browser.
class IProgramLauncher
{
public:
    IProgramLauncher() = default;
    virtual ~IProgramLauncher() = default;
    IProgramLauncher(const IProgramLauncher&) = delete;
    IProgramLauncher& operator=(const IProgramLauncher&) = delete;

    // Whether `path` is an existing executable file.
    virtual bool isExecutable(const QString& path) = 0;
    // The full path of the executable `name` found on PATH; empty when none.
    virtual QString findOnPath(const QString& name) = 0;
    // Starts `program` with `arguments` directly (no shell, so nothing in
    // them is interpreted) and returns at once. Returns false when it could
    // not be started.
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
    // Opens a web address with the desktop's browser. Returns false when no
    // application took it.
    virtual bool openUrl(const QUrl& url) = 0;
};
