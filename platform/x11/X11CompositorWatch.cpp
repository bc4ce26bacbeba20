// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11CompositorWatch.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace {

QByteArray qtDisplayName()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 && x11->display())
        return QByteArray(DisplayString(x11->display()));
    return qgetenv("DISPLAY");
}

} // namespace

X11CompositorWatch::X11CompositorWatch(const QByteArray& displayName, QObject* parent)
    : QObject(parent)
{
    const QByteArray name = displayName.isEmpty() ? qtDisplayName() : displayName;
    if (name.isEmpty())
        return;
    m_display = XOpenDisplay(name.constData());
    if (!m_display)
        return;
    int errorBase = 0;
    if (!XFixesQueryExtension(m_display, &m_eventBase, &errorBase)) {
        XCloseDisplay(m_display);
        m_display = nullptr;
        return;
    }
    const int screen = DefaultScreen(m_display);
    m_selection = XInternAtom(
        m_display, QByteArrayLiteral("_NET_WM_CM_S").append(QByteArray::number(screen)), False);
    // Asked for before the first look, so that no change can fall between.
    XFixesSelectSelectionInput(m_display, RootWindow(m_display, screen), m_selection,
                               XFixesSetSelectionOwnerNotifyMask |
                                   XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
    m_compositing = XGetSelectionOwner(m_display, m_selection) != None;
    m_notifier =
        std::make_unique<QSocketNotifier>(ConnectionNumber(m_display), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11CompositorWatch::readEvents);
    // Events that arrived with the first look wait in Xlib's queue, where
    // the socket no longer shows them.
    readEvents();
}

X11CompositorWatch::~X11CompositorWatch()
{
    m_notifier.reset();
    if (m_display)
        XCloseDisplay(m_display);
}

void X11CompositorWatch::readEvents()
{
    if (!m_display)
        return;
    bool changed = false;
    // The owner is asked afresh rather than taken from the events: a manager
    // replaced by another sends two of them, and only the end state counts.
    // The question's round trip may queue more events, hence the loop.
    do {
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            changed |= event.type == m_eventBase + XFixesSelectionNotify;
        }
        if (!changed)
            return;
        changed = false;
        const bool now = XGetSelectionOwner(m_display, m_selection) != None;
        if (now != m_compositing) {
            m_compositing = now;
            if (m_changed)
                m_changed(now);
        }
    } while (XPending(m_display) > 0);
}
