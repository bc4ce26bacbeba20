// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whether the desktop has a notification area for the program's icon.
class ITrayPresence
{
public:
    ITrayPresence() = default;
    virtual ~ITrayPresence() = default;
    ITrayPresence(const ITrayPresence&) = delete;
    ITrayPresence& operator=(const ITrayPresence&) = delete;

    // A fresh look: true when a tray that shows icons exists now (an XEmbed
    // tray, or a status-notifier host registered with a watcher).
    virtual bool available() = 0;
};
