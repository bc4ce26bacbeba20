// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>
#include <vector>

class DesktopSession;

// One item of a menu that a status-notifier item exports over D-Bus
// (com.canonical.dbusmenu), as a panel reads it.
struct ExportedMenuItem
{
    QString label; // empty for separators
    bool enabled = true;
    int depth = 0; // 0 for the menu's own items, 1 for a submenu's
};

// The menu of the first status-notifier item registered on the session's
// bus: its `Menu` path, then GetLayout. nullopt when no item is registered
// or it exports no menu.
std::optional<std::vector<ExportedMenuItem>> readExportedMenu(DesktopSession& desktop);
