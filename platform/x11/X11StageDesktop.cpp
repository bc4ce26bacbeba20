// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11StageDesktop.h"

#include "X11DesktopLayerKeeper.h"

#include "X11WindowHints.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <cmath>
#include <cstring>

namespace {

Display* x11Display();

// The _NET_WM_NAME of the window manager's check window; empty without one.
QByteArray windowManagerName()
{
    Display* display = x11Display();
    if (!display)
        return {};
    const auto windowProperty = [display](::Window w, const char* name, Atom type) {
        QByteArray value;
        Atom actual = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, w, XInternAtom(display, name, False), 0, 256, False, type,
                               &actual, &format, &count, &after, &data) == Success &&
            data) {
            // Xlib hands 32-bit items over as longs.
            const unsigned long item = format == 32 ? sizeof(long) : format / 8;
            if (actual == type)
                value =
                    QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(count * item));
            XFree(data);
        }
        return value;
    };
    const QByteArray check =
        windowProperty(DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (check.size() < static_cast<int>(sizeof(long)))
        return {};
    long wm = 0;
    std::memcpy(&wm, check.constData(), sizeof wm);
    return windowProperty(static_cast<::Window>(wm), "_NET_WM_NAME",
                          XInternAtom(display, "UTF8_STRING", False));
}

Display* x11Display()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

// The screen (Qt's name for a monitor) that holds most of `area`; the
// primary when none holds any of it.
QScreen* screenUnder(const QRect& area)
{
    QScreen* best = QGuiApplication::primaryScreen();
    qint64 bestShare = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect common = area.intersected(screen->geometry());
        const qint64 share = qint64(common.width()) * common.height();
        if (share > bestShare) {
            best = screen;
            bestShare = share;
        }
    }
    return best;
}

// Qt keeps a screen's top left corner in device pixels and scales only what
// lies inside it.
QRect toDevice(const QRect& logical, const QScreen* screen)
{
    const QPoint origin = screen->geometry().topLeft();
    const qreal ratio = screen->devicePixelRatio();
    const QPoint offset = logical.topLeft() - origin;
    const auto scaled = [ratio](int v) { return static_cast<int>(std::lround(v * ratio)); };
    return {origin + QPoint(scaled(offset.x()), scaled(offset.y())),
            QSize(scaled(logical.width()), scaled(logical.height()))};
}

// `area` of the root window in device pixels, read straight from the
// server; a null image when it cannot be read.
QImage readRoot(Display* display, const QRect& area)
{
    XImage* shot = XGetImage(display, DefaultRootWindow(display), area.x(), area.y(),
                             static_cast<unsigned>(area.width()),
                             static_cast<unsigned>(area.height()), AllPlanes, ZPixmap);
    if (!shot)
        return {};
    QImage image(area.size(), QImage::Format_RGB32);
    const bool plain = shot->bits_per_pixel == 32 && shot->red_mask == 0xff0000 &&
                       shot->green_mask == 0xff00 && shot->blue_mask == 0xff &&
                       shot->byte_order == LSBFirst;
    for (int y = 0; y < area.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (plain) {
            std::memcpy(line, shot->data + qsizetype(y) * shot->bytes_per_line,
                        size_t(area.width()) * 4);
            for (int x = 0; x < area.width(); ++x)
                line[x] |= 0xff000000;
            continue;
        }
        // Any other visual, pixel by pixel, by its masks.
        const auto channel = [](unsigned long pixel, unsigned long mask) {
            if (mask == 0)
                return 0;
            int shift = 0;
            while (!((mask >> shift) & 1))
                ++shift;
            const unsigned long max = mask >> shift;
            return static_cast<int>(((pixel & mask) >> shift) * 255 / max);
        };
        for (int x = 0; x < area.width(); ++x) {
            const unsigned long pixel = XGetPixel(shot, x, y);
            line[x] = qRgb(channel(pixel, shot->red_mask), channel(pixel, shot->green_mask),
                           channel(pixel, shot->blue_mask));
        }
    }
    XDestroyImage(shot);
    return image;
}

// Draws `picture` (device pixels) into the window `id` of depth 24 or 32.
void putPicture(Display* display, ::Window id, const QImage& picture)
{
    XWindowAttributes attributes{};
    if (picture.isNull() || !XGetWindowAttributes(display, id, &attributes) ||
        (attributes.depth != 24 && attributes.depth != 32))
        return;
    // Premultiplied ARGB in memory is the pixel layout of both depths.
    QImage pixels = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    XImage* image = XCreateImage(
        display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, 0,
        reinterpret_cast<char*>(pixels.bits()), static_cast<unsigned>(pixels.width()),
        static_cast<unsigned>(pixels.height()), 32, static_cast<int>(pixels.bytesPerLine()));
    if (!image)
        return;
    GC gc = XCreateGC(display, id, 0, nullptr);
    XPutImage(display, id, gc, image, 0, 0, 0, 0, static_cast<unsigned>(pixels.width()),
              static_cast<unsigned>(pixels.height()));
    XFreeGC(display, gc);
    image->data = nullptr; // the pixels belong to `pixels`
    XDestroyImage(image);
}

} // namespace

QList<QRect> X11StageDesktop::monitors()
{
    QList<QRect> result;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return result;
    result.append(primary->geometry());
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != primary)
            result.append(screen->geometry());
    return result;
}

X11StageDesktop::X11StageDesktop() = default;
X11StageDesktop::~X11StageDesktop() = default;

namespace {

void requestShowingDesktop(Display* display, bool showing)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = DefaultRootWindow(display);
    event.xclient.message_type = XInternAtom(display, "_NET_SHOWING_DESKTOP", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = showing ? 1 : 0;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

bool showingDesktop(Display* display)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool showing = false;
    if (XGetWindowProperty(display, DefaultRootWindow(display),
                           XInternAtom(display, "_NET_SHOWING_DESKTOP", False), 0, 1, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data) {
        showing = format == 32 && count == 1 && *reinterpret_cast<const unsigned long*>(data) != 0;
        XFree(data);
    }
    return showing;
}

} // namespace

void X11StageDesktop::showDesktop()
{
    Display* display = x11Display();
    if (!display)
        return;
    // Only a mode that we turned on is turned off again: a user who had
    // shown the desktop keeps it shown.
    if (!showingDesktop(display))
        m_desktopShownByUs = true;
    requestShowingDesktop(display, true);
}

void X11StageDesktop::restoreDesktop()
{
    Display* display = x11Display();
    if (!display || !m_desktopShownByUs)
        return;
    m_desktopShownByUs = false;
    // Leaving the mode gives back the windows that it hid, and only those:
    // the window managers remember which the user had minimised.
    requestShowingDesktop(display, false);
}

void X11StageDesktop::wait(int ms)
{
    if (Display* display = x11Display())
        XSync(display, False); // what was asked for is under way before the wait
    QThread::msleep(static_cast<unsigned long>(ms));
}

QImage X11StageDesktop::grabScreen(const QRect& area)
{
    Display* display = x11Display();
    const QScreen* home = screenUnder(area);
    if (!display || !home || area.isEmpty())
        return {};
    // At device pixels: a copy at logical size, scaled up by the page,
    // would blur the desktop under the stage and show a seam.
    const QRect target = toDevice(area, home);
    QImage result(target.size(), QImage::Format_RGB32);
    result.fill(Qt::black);
    const QRect root(0, 0, DisplayWidth(display, DefaultScreen(display)),
                     DisplayHeight(display, DefaultScreen(display)));
    QPainter painter(&result);
    // Each monitor's own part; between and beyond them the desktop shows
    // nothing, and the backdrop stays black there.
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect part = area.intersected(screen->geometry());
        if (part.isEmpty())
            continue;
        // Reading past the root would be an X error that ends the program.
        const QRect source = toDevice(part, screen).intersected(root);
        if (source.isEmpty())
            continue;
        const QImage shot = readRoot(display, source);
        if (shot.isNull())
            return {};
        const QRect into = toDevice(part, home).translated(-target.topLeft());
        painter.drawImage(into, shot);
    }
    painter.end();
    result.setDevicePixelRatio(home->devicePixelRatio());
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
    X11WindowHints::offerMoveOnly(window);
    XFlush(display);
    m_layerKeeper = std::make_unique<X11DesktopLayerKeeper>(id);
    keepAboveNativeDesktop(window);
}

void X11StageDesktop::keepAboveNativeDesktop(QWindow* window)
{
    if (!qEnvironmentVariableIsSet("WAYLAND_DISPLAY") || windowManagerName() != "KWin")
        return;
    const bool first = !m_raise.isActive();
    m_stage = window;
    if (!first)
        return;
    m_raise.setInterval(1000);
    QObject::connect(&m_raise, &QTimer::timeout, &m_raise, [this] {
        Display* display = x11Display();
        // KWin keeps a raised window of the desktop type in its layer: below
        // every ordinary window still.
        if (display && m_stage && m_stage->isVisible() && m_stage->handle()) {
            XRaiseWindow(display, static_cast<::Window>(m_stage->winId()));
            XFlush(display);
        }
    });
    m_raise.start();
}

void X11StageDesktop::setConcealed(QWindow* window, bool concealed)
{
    Display* display = x11Display();
    if (!display || !window || !window->handle())
        return;
    int eventBase = 0;
    int errorBase = 0;
    if (!XShapeQueryExtension(display, &eventBase, &errorBase))
        return;
    const ::Window id = static_cast<::Window>(window->winId());
    // Unmapping would do it too, but a hidden web view draws nothing: the
    // window stays mapped with an empty shape (nothing drawn, nothing
    // clicked), and the window manager shapes its frame to match.
    if (concealed) {
        for (const int kind : {ShapeBounding, ShapeInput})
            XShapeCombineRectangles(display, id, kind, 0, 0, nullptr, 0, ShapeSet, Unsorted);
        XFlush(display);
        return;
    }
    // Revealed, the window would show what the server kept of it (black,
    // for a window with an alpha channel) until the toolkit has handled the
    // exposure and drawn, and a screen copy could come in between. The
    // server is held for this client while the shape goes and the widget's
    // current picture is put in, so no other client sees the window before.
    XGrabServer(display);
    for (const int kind : {ShapeBounding, ShapeInput})
        XShapeCombineMask(display, id, kind, 0, 0, None, ShapeSet);
    // A reparenting window manager copies the shape to its frame only once
    // it has seen the change: until then the frame would still hide the
    // window and swallow the picture. The frame gets the shape it would
    // get from the manager (none) in the same step.
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, id, &root, &parent, &children, &count)) {
        if (children)
            XFree(children);
        if (parent && parent != root)
            for (const int kind : {ShapeBounding, ShapeInput})
                XShapeCombineMask(display, parent, kind, 0, 0, None, ShapeSet);
    }
    if (QWidget* widget = QWidget::find(window->winId()))
        putPicture(display, id, widget->grab().toImage());
    XUngrabServer(display);
    XFlush(display);
}
