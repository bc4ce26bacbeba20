// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11ScreenGuard.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int MinGapMs = 100;
constexpr int WatchMs = 500;

struct FreeDeleter
{
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

} // namespace

X11ScreenGuard::X11ScreenGuard()
{
    if (auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        m_connection = x11->connection();
        if (const xcb_setup_t* setup = xcb_get_setup(m_connection)) {
            xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
            if (screens.rem)
                m_root = screens.data->root;
        }
    }
    m_soon.setSingleShot(true);
    connect(&m_soon, &QTimer::timeout, this, &X11ScreenGuard::check);
    m_watch.setInterval(WatchMs);
    m_compositorFocus = qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    connect(&m_watch, &QTimer::timeout, this, [this] {
        m_refocus = m_compositorFocus;
        schedule();
    });
    if (m_connection)
        QCoreApplication::instance()->installNativeEventFilter(this);
}

X11ScreenGuard::~X11ScreenGuard()
{
    if (m_connection && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    release();
}

IScreenGuard::Grab X11ScreenGuard::grab()
{
    if (!m_connection || !m_root)
        return Grab::Failed;
    const auto keyboardCookie = xcb_grab_keyboard(m_connection, 1, m_root, XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    Reply<xcb_grab_keyboard_reply_t> keyboard(
        xcb_grab_keyboard_reply(m_connection, keyboardCookie, nullptr));
    if (!keyboard || keyboard->status != XCB_GRAB_STATUS_SUCCESS) {
        const bool taken = keyboard && (keyboard->status == XCB_GRAB_STATUS_ALREADY_GRABBED ||
                                        keyboard->status == XCB_GRAB_STATUS_FROZEN);
        return taken ? Grab::KeyboardTaken : Grab::Failed;
    }
    constexpr uint16_t pointerEvents =
        XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
    const auto pointerCookie =
        xcb_grab_pointer(m_connection, 1, m_root, pointerEvents, XCB_GRAB_MODE_ASYNC,
                         XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME);
    Reply<xcb_grab_pointer_reply_t> pointer(
        xcb_grab_pointer_reply(m_connection, pointerCookie, nullptr));
    if (!pointer || pointer->status != XCB_GRAB_STATUS_SUCCESS) {
        // Both or neither; a grab already held is never given up here, since
        // asking again for one's own grab always succeeds.
        if (!m_held) {
            xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
            xcb_flush(m_connection);
        }
        const bool taken = pointer && (pointer->status == XCB_GRAB_STATUS_ALREADY_GRABBED ||
                                       pointer->status == XCB_GRAB_STATUS_FROZEN);
        return taken ? Grab::PointerTaken : Grab::Failed;
    }
    m_held = true;
    return Grab::Held;
}

void X11ScreenGuard::release()
{
    if (!m_held || !m_connection)
        return;
    m_held = false;
    xcb_ungrab_pointer(m_connection, XCB_CURRENT_TIME);
    xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
    xcb_flush(m_connection);
}

void X11ScreenGuard::keep(const QList<QWidget*>& windows)
{
    m_windows.clear();
    for (QWidget* window : windows)
        if (window)
            m_windows.append(window);
    if (m_windows.isEmpty() || !m_connection) {
        m_soon.stop();
        m_watch.stop();
        return;
    }
    watchRoot();
    m_watch.start();
    schedule();
}

void X11ScreenGuard::restore()
{
    m_soon.stop();
    check();
}

void X11ScreenGuard::watchRoot()
{
    if (m_watchingRoot || !m_root)
        return;
    m_watchingRoot = true;
    // Added to what the program already asks of the root, which the
    // toolkit's own handling needs.
    Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, m_root), nullptr));
    const uint32_t mask =
        (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);
}

void X11ScreenGuard::schedule()
{
    if (m_windows.isEmpty() || m_soon.isActive())
        return;
    const qint64 since = m_lastCheck.isValid() ? m_lastCheck.elapsed() : MinGapMs;
    m_soon.start(int(std::max<qint64>(0, MinGapMs - since)));
}

bool X11ScreenGuard::isKept(std::uint32_t window) const
{
    for (const QPointer<QWidget>& w : m_windows)
        if (w && w->windowHandle() && w->windowHandle()->handle() &&
            static_cast<std::uint32_t>(w->winId()) == window)
            return true;
    return false;
}

bool X11ScreenGuard::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (m_windows.isEmpty() || eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    switch (event->response_type & ~0x80) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: {
        // With the focus on none of the program's windows (a compositor may
        // keep it from unmanaged ones), the grab reports keys to the root,
        // which the toolkit drops: they go to the topmost kept window.
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
        if (m_held && key->event == m_root)
            for (qsizetype i = m_windows.size() - 1; i >= 0; --i) {
                const QPointer<QWidget>& w = m_windows[i];
                if (w && w->isVisible() && w->windowHandle() && w->windowHandle()->handle()) {
                    key->event = static_cast<xcb_window_t>(w->winId());
                    key->child = XCB_NONE;
                    break;
                }
            }
        break;
    }
    case XCB_UNMAP_NOTIFY: {
        const auto* unmap = reinterpret_cast<const xcb_unmap_notify_event_t*>(event);
        if (isKept(unmap->window))
            schedule();
        break;
    }
    case XCB_FOCUS_OUT: {
        const auto* focus = reinterpret_cast<const xcb_focus_out_event_t*>(event);
        if (isKept(focus->event))
            schedule();
        break;
    }
    case XCB_MAP_NOTIFY:
        if (reinterpret_cast<const xcb_map_notify_event_t*>(event)->event == m_root)
            schedule();
        break;
    case XCB_CONFIGURE_NOTIFY:
        if (reinterpret_cast<const xcb_configure_notify_event_t*>(event)->event == m_root)
            schedule();
        break;
    case XCB_CIRCULATE_NOTIFY:
        schedule();
        break;
    default:
        break;
    }
    return false;
}

void X11ScreenGuard::check()
{
    m_lastCheck.start();
    std::vector<xcb_window_t> ids;
    for (const QPointer<QWidget>& w : m_windows)
        if (w && w->isVisible() && w->windowHandle() && w->windowHandle()->handle())
            ids.push_back(static_cast<xcb_window_t>(w->winId()));
    if (ids.empty() || !m_connection)
        return;

    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    for (xcb_window_t id : ids)
        cookies.push_back(xcb_get_window_attributes(m_connection, id));
    const auto treeCookie = xcb_query_tree(m_connection, m_root);
    const auto focusCookie = xcb_get_input_focus(m_connection);
    for (size_t i = 0; i < ids.size(); ++i) {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(m_connection, cookies[i], nullptr));
        if (attributes && attributes->map_state == XCB_MAP_STATE_UNMAPPED)
            xcb_map_window(m_connection, ids[i]);
    }

    // Children come bottom to top: ours must be the last ones, in order.
    bool onTop = false;
    if (Reply<xcb_query_tree_reply_t> tree{
            xcb_query_tree_reply(m_connection, treeCookie, nullptr)}) {
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());
        if (count >= int(ids.size())) {
            onTop = true;
            for (size_t i = 0; i < ids.size(); ++i)
                onTop = onTop && children[count - int(ids.size()) + int(i)] == ids[i];
        }
    }
    if (!onTop) {
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        for (xcb_window_t id : ids)
            xcb_configure_window(m_connection, id, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    }

    Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(m_connection, focusCookie, nullptr));
    if (m_refocus && focus && focus->focus == ids.back())
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_NONE, XCB_NONE, XCB_CURRENT_TIME);
    if (!focus || focus->focus != ids.back() || m_refocus)
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_PARENT, ids.back(), XCB_CURRENT_TIME);
    m_refocus = false;
    xcb_flush(m_connection);
}
