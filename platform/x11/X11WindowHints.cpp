// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11WindowHints.h"

#include <QGuiApplication>
#include <QWindow>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// The layout of _MOTIF_WM_HINTS: flags, functions, decorations, input mode,
// status, each a 32-bit item.
constexpr long kHintsFunctions = 1L << 0;
constexpr long kHintsDecorations = 1L << 1;
constexpr long kFunctionMove = 1L << 2;

// The X display of a window that has its native window, else null.
Display* displayOf(QWindow* window)
{
    if (!window || !window->handle())
        return nullptr;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

} // namespace

void X11WindowHints::skipTaskbar(QWindow* window)
{
    Display* display = displayOf(window);
    if (!display)
        return;
    const ::Window id = static_cast<::Window>(window->winId());
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom skip[2] = {XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False),
                          XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False)};

    // Unmapped window: the window manager reads the property when the window
    // is mapped. Keep the states already there (Qt merges its own into them).
    std::vector<Atom> atoms;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, id, state, 0, 1024, False, XA_ATOM, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        if (type == XA_ATOM && format == 32) {
            const auto* existing = reinterpret_cast<const Atom*>(data);
            atoms.assign(existing, existing + count);
        }
        XFree(data);
    }
    for (Atom a : skip)
        if (std::find(atoms.begin(), atoms.end(), a) == atoms.end())
            atoms.push_back(a);
    XChangeProperty(display, id, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()),
                    static_cast<int>(atoms.size()));

    // Mapped window: only a request to the window manager changes its state.
    if (window->isVisible()) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = id;
        event.xclient.message_type = state;
        event.xclient.format = 32;
        event.xclient.data.l[0] = 1; // _NET_WM_STATE_ADD
        event.xclient.data.l[1] = static_cast<long>(skip[0]);
        event.xclient.data.l[2] = static_cast<long>(skip[1]);
        event.xclient.data.l[3] = 1; // from a normal application
        XSendEvent(display, DefaultRootWindow(display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
    }
    XFlush(display);
}

void X11WindowHints::offerMoveOnly(QWindow* window)
{
    Display* display = displayOf(window);
    if (!display)
        return;
    // Qt names no functions for a frameless window, which window managers
    // read as all of them: Close among them, so Alt+F4 or the window menu
    // would reach the window. Move stays, as the window moves itself.
    const Atom hints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    const std::array<long, 5> value{kHintsFunctions | kHintsDecorations, kFunctionMove, 0, 0, 0};
    XChangeProperty(display, static_cast<::Window>(window->winId()), hints, hints, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(value.data()),
                    static_cast<int>(value.size()));
    XFlush(display);
}
