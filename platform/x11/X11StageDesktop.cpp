// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11StageDesktop.h"

#include "X11WindowHints.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

Display* x11Display()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

} // namespace

QSize X11StageDesktop::screenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize();
}

void X11StageDesktop::showDesktop()
{
    Display* display = x11Display();
    if (!display)
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = DefaultRootWindow(display);
    event.xclient.message_type = XInternAtom(display, "_NET_SHOWING_DESKTOP", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

void X11StageDesktop::wait(int ms)
{
    if (Display* display = x11Display())
        XSync(display, False); // what was asked for is under way before the wait
    QThread::msleep(static_cast<unsigned long>(ms));
}

QImage X11StageDesktop::grabScreen(const QRect& area)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || area.isEmpty())
        return {};
    QImage result(area.size(), QImage::Format_RGB32);
    result.fill(Qt::black);
    // Only the part on the screen is asked for: the rest stays black.
    const QRect onScreen = area.intersected(screen->geometry());
    if (onScreen.isEmpty())
        return result;
    const QPixmap shot =
        screen->grabWindow(0, onScreen.x(), onScreen.y(), onScreen.width(), onScreen.height());
    if (shot.isNull())
        return {};
    QPainter painter(&result);
    painter.drawPixmap(onScreen.topLeft() - area.topLeft(), shot);
    return result;
}

void X11StageDesktop::makeDesktopWindow(QWindow* window)
{
    Display* display = x11Display();
    if (!display || !window || !window->handle())
        return;
    const ::Window id = static_cast<::Window>(window->winId());
    const Atom desktopType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    XChangeProperty(display, id, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&desktopType), 1);
    X11WindowHints().skipTaskbar(window);
    XFlush(display);
}
