// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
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

// The same on any desktop: `runTool` runs a tool on its session bus and
// returns its exit code, its output in `out`.
using SessionToolRunner =
    std::function<int(const QString& program, const QStringList& args, QByteArray* out)>;
std::optional<std::vector<ExportedMenuItem>> readExportedMenu(const SessionToolRunner& runTool);
