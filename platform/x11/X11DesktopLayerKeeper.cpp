// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11DesktopLayerKeeper.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

namespace {

QByteArray qtDisplayName()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 && x11->display())
        return QByteArray(DisplayString(x11->display()));
    return qgetenv("DISPLAY");
}

std::vector<unsigned long> readAtoms(Display* display, ::Window window, Atom property, Atom type)
{
    std::vector<unsigned long> values;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 65536, False, type, &actual, &format,
                           &count, &after, &data) == Success &&
        data) {
        if (format == 32) {
            const auto* longs = reinterpret_cast<const unsigned long*>(data);
            values.assign(longs, longs + count);
        }
        XFree(data);
    }
    return values;
}

// A window gone meanwhile is no error worth ending the program for.
int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

X11DesktopLayerKeeper::X11DesktopLayerKeeper(unsigned long window, QObject* parent)
    : QObject(parent), m_window(window)
{
    const QByteArray name = qtDisplayName();
    if (name.isEmpty() || !(m_display = XOpenDisplay(name.constData())))
        return;
    m_stacking = XInternAtom(m_display, "_NET_CLIENT_LIST_STACKING", False);
    XSelectInput(m_display, DefaultRootWindow(m_display), PropertyChangeMask);
    m_notifier =
        std::make_unique<QSocketNotifier>(ConnectionNumber(m_display), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this,
            &X11DesktopLayerKeeper::readEvents);
    keepAbove();
}

X11DesktopLayerKeeper::~X11DesktopLayerKeeper()
{
    m_notifier.reset();
    if (m_display)
        XCloseDisplay(m_display);
}

void X11DesktopLayerKeeper::readEvents()
{
    bool restacked = false;
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        restacked |= event.type == PropertyNotify && event.xproperty.atom == m_stacking;
    }
    if (restacked)
        keepAbove();
}

void X11DesktopLayerKeeper::sendToRoot(unsigned long window, const char* message, long l0, long l1,
                                       long l2)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, message, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    XSendEvent(m_display, DefaultRootWindow(m_display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

void X11DesktopLayerKeeper::raiseAbove(unsigned long sibling)
{
    const ::Window root = DefaultRootWindow(m_display);
    const Atom restack = XInternAtom(m_display, "_NET_RESTACK_WINDOW", False);
    const std::vector<unsigned long> supported =
        readAtoms(m_display, root, XInternAtom(m_display, "_NET_SUPPORTED", False), XA_ATOM);
    if (std::find(supported.begin(), supported.end(), restack) != supported.end()) {
        // Source 2 (a pager): taken as it stands, without focus rules.
        sendToRoot(m_window, "_NET_RESTACK_WINDOW", 2, static_cast<long>(sibling), Above);
        return;
    }
    // xfwm4 knows no restack request and ignores a plain raise of a desktop
    // window, but raises a window it activates. The window that had the
    // focus gets it back, unless it was the desktop window just raised.
    const std::vector<unsigned long> active =
        readAtoms(m_display, root, XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False), XA_WINDOW);
    sendToRoot(m_window, "_NET_ACTIVE_WINDOW", 2, CurrentTime, 0);
    if (!active.empty() && active.front() != None && active.front() != sibling &&
        active.front() != m_window)
        sendToRoot(active.front(), "_NET_ACTIVE_WINDOW", 2, CurrentTime, 0);
}

void X11DesktopLayerKeeper::keepAbove()
{
    const auto previous = XSetErrorHandler(ignoreErrors);
    const ::Window root = DefaultRootWindow(m_display);
    // Bottom to top.
    const std::vector<unsigned long> stack = readAtoms(m_display, root, m_stacking, XA_WINDOW);
    const Atom typeAtom = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE", False);
    const Atom desktopType = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    bool ours = false;
    ::Window highest = None; // the highest other desktop window above ours
    for (unsigned long w : stack) {
        if (w == m_window) {
            ours = true;
            continue;
        }
        if (!ours)
            continue;
        for (unsigned long type : readAtoms(m_display, w, typeAtom, XA_ATOM))
            if (type == desktopType)
                highest = w;
    }
    if (ours && highest != None)
        raiseAbove(highest);
    XSync(m_display, False);
    XSetErrorHandler(previous);
}
