// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The desktop shell's "open" verb.
class IShell
{
public:
    IShell() = default;
    virtual ~IShell() = default;
    IShell(const IShell&) = delete;
    IShell& operator=(const IShell&) = delete;

    // Opens `path`: an executable file is started directly (no shell, no
    // arguments), anything else is handed to the desktop's default application.
    // Returns false when nothing could be started; callers that stay silent on
    // failure simply ignore it.
    virtual bool open(const QString& path) = 0;

    // Hands `path` to the desktop's default application for its type, never
    // running it as a program, even when the file is executable (files on
    // some removable media all are). Returns false when nothing could be
    // opened.
    virtual bool openDocument(const QString& path) = 0;
};
