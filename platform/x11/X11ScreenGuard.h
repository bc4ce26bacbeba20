// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ScreenGuard.h"

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>

struct xcb_connection_t;

// The grab is on the root window, with the program's own windows getting
// their events as usual: the root can be neither unmapped nor destroyed by
// another program, so nothing done to a cover ends the grab.
//
// Keys the grab reports to the root (the focus on no window of the program)
// are handed to the topmost kept window.
//
// The kept windows are checked whenever one of them is unmapped or loses the
// focus, and whenever any top-level window is mapped or restacked (the root's
// structure is watched), at most ten times a second so that a window that
// keeps raising itself costs little; and twice a second besides.
class X11ScreenGuard final : public QObject, public IScreenGuard, public QAbstractNativeEventFilter
{
public:
    X11ScreenGuard();
    ~X11ScreenGuard() override;

    Grab grab() override;
    void release() override;
    void keep(const QList<QWidget*>& windows) override;
    void restore() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void watchRoot();
    void schedule();
    void check();
    bool isKept(std::uint32_t window) const;

    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_root = 0;
    bool m_held = false;
    bool m_watchingRoot = false;
    QList<QPointer<QWidget>> m_windows;
    QTimer m_soon;  // the next check, no sooner than MinGapMs after the last
    QTimer m_watch; // the check twice a second
    // A Wayland compositor gives the X server the keyboard only while it
    // sees one of its windows focused: twice a second the focus is given
    // to the topmost kept window afresh, which it then sees.
    bool m_compositorFocus = false;
    bool m_refocus = false;
    QElapsedTimer m_lastCheck;
};
