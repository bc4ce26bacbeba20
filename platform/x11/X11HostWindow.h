// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/HostWindow.h"

#include <QWindow>

#include <memory>
#include <vector>

class X11HostWindow final : public IHostWindow
{
public:
    X11HostWindow();
    ~X11HostWindow() override;

    std::optional<State> state(quint64 id) override;
    bool embed(QWidget* widget, quint64 id) override;
    quint64 rootWindow() override;

private:
    // Qt's stand-ins for the foreign windows; deleting one leaves the real
    // window alone.
    std::vector<std::unique_ptr<QWindow>> m_hosts;
};
