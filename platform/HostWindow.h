// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>
#include <QtGlobal>

#include <optional>

class QWidget;

// A window of another program that one of ours is shown inside: a screen
// saver host's preview area or saver window. Qt hears nothing of such a
// window's changes, so its owner asks again from time to time.
class IHostWindow
{
public:
    struct State
    {
        QSize size;            // the client area
        bool viewable = false; // mapped, and every window above it mapped
    };

    IHostWindow() = default;
    virtual ~IHostWindow() = default;
    IHostWindow(const IHostWindow&) = delete;
    IHostWindow& operator=(const IHostWindow&) = delete;

    // The window's state now; nullopt when there is no window `id` (any
    // more). Asking about a missing window is no error.
    virtual std::optional<State> state(quint64 id) = 0;
    // Makes the top-level `widget` a child of window `id`, placed at its
    // top-left corner. Returns false when `id` names no window.
    virtual bool embed(QWidget* widget, quint64 id) = 0;
    // The root window of the default screen; 0 when there is no display.
    virtual quint64 rootWindow() = 0;
};
