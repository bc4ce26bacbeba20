// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/TrayPresence.h"

// An XEmbed tray owns the _NET_SYSTEM_TRAY_S<screen> selection; today's
// panels (and GNOME's tray extension) host status-notifier items through the
// org.kde.StatusNotifierWatcher service on the session bus, which says
// whether a host is registered.
class X11TrayPresence final : public ITrayPresence
{
public:
    bool available() override;
};
