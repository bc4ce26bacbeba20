// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11HostWindow.h"

#include <QGuiApplication>
#include <QWidget>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace {

xcb_connection_t* connection()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

X11HostWindow::X11HostWindow() = default;
X11HostWindow::~X11HostWindow() = default;

std::optional<IHostWindow::State> X11HostWindow::state(quint64 id)
{
    xcb_connection_t* c = connection();
    // Window ids are 29 bits; anything larger is no window, and would
    // otherwise be cut to one that may exist.
    if (!c || id == 0 || id > 0x1fffffffu)
        return std::nullopt;
    const auto window = static_cast<xcb_window_t>(id);
    // Checked requests: a missing window comes back as an error reply here
    // instead of reaching Qt's error handler.
    xcb_generic_error_t* error = nullptr;
    auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), &error);
    std::free(error);
    error = nullptr;
    auto* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), &error);
    std::free(error);
    std::optional<State> result;
    if (geometry && attributes)
        result = State{QSize(geometry->width, geometry->height),
                       attributes->map_state == XCB_MAP_STATE_VIEWABLE};
    std::free(geometry);
    std::free(attributes);
    return result;
}

bool X11HostWindow::embed(QWidget* widget, quint64 id)
{
    if (!state(id))
        return false;
    std::unique_ptr<QWindow> host(QWindow::fromWinId(static_cast<WId>(id)));
    if (!host)
        return false;
    widget->winId(); // the widget's own window, to be reparented
    widget->windowHandle()->setParent(host.get());
    widget->move(0, 0);
    m_hosts.push_back(std::move(host));
    return true;
}

quint64 X11HostWindow::rootWindow()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    return display ? static_cast<quint64>(DefaultRootWindow(display)) : 0;
}
