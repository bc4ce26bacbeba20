// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/HostWindow.h"

#include <QList>
#include <QMap>

// Host windows the test declares in `windows`; embedding records the widget.
class FakeHostWindow final : public IHostWindow
{
public:
    std::optional<State> state(quint64 id) override
    {
        // Counted before the lookup, so asking about an unknown id raises `queries` too.
        ++queries;
        const auto it = windows.constFind(id);
        return it == windows.constEnd() ? std::nullopt : std::optional<State>(*it);
    }

    bool embed(QWidget* widget, quint64 id) override
    {
        // Only ids present in `windows` accept a widget; a refused call leaves no entry in
        // `embedded`, and `root` is refused as well unless it is declared there.
        if (!windows.contains(id))
            return false;
        embedded.append({widget, id});
        return true;
    }

    quint64 rootWindow() override { return root; }

    QMap<quint64, State> windows;
    quint64 root = 0x1e2;
    QList<QPair<QWidget*, quint64>> embedded;
    int queries = 0;
};
