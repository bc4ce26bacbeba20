// SPDX-License-Identifier: GPL-3.0-or-later
// An ordinary window beside the screen saver: it says every key it gets and
// when it is asked to close (then it closes). Run under another name, it
// stands for a task manager; with "--no-pid" its window does not say whose it
// is (no _NET_WM_PID), like one of a toolkit that never sets it; with
// "--colour=#rrggbb" it is filled with that colour, so that a screenshot shows
// whether any of it is to be seen; with "--popup" it is a window the window
// manager does not manage (as a notification is), and with "--keep-raising"
// it raises itself 20 times a second.
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

class Recorder : public QWidget
{
protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        std::printf("key %d\n", event->key());
        std::fflush(stdout);
    }
    void paintEvent(QPaintEvent* event) override
    {
        QWidget::paintEvent(event);
        if (!m_painted) {
            m_painted = true;
            std::printf("painted\n");
            std::fflush(stdout);
        }
    }
    void closeEvent(QCloseEvent* event) override
    {
        std::printf("closed\n");
        std::fflush(stdout);
        event->accept();
    }

private:
    bool m_painted = false;
};

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    xcb_atom_t atom = XCB_ATOM_NONE;
    if (reply)
        atom = reply->atom;
    std::free(reply);
    return atom;
}

bool hasProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ANY, 0, 1), nullptr);
    const bool has = reply && reply->type != XCB_ATOM_NONE;
    std::free(reply);
    return has;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const bool withoutPid = app.arguments().contains(QStringLiteral("--no-pid"));
    Recorder window;
    window.setWindowTitle(QStringLiteral("recorder"));
    window.resize(300, 200);
    for (const QString& argument : app.arguments())
        if (argument.startsWith(QStringLiteral("--colour="))) {
            QPalette palette = window.palette();
            palette.setColor(QPalette::Window, QColor(argument.mid(9)));
            window.setPalette(palette);
            window.setAutoFillBackground(true);
        }

    xcb_connection_t* connection = nullptr;
    xcb_atom_t wmPid = 0;
    if (withoutPid) {
        auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
        if (!x11)
            return 2;
        connection = x11->connection();
        wmPid = internAtom(connection, "_NET_WM_PID");
        // Qt sets it when it makes the window: taken away before the window
        // manager (or anybody else) sees the window.
        xcb_delete_property(connection, static_cast<xcb_window_t>(window.winId()), wmPid);
    }
    if (app.arguments().contains(QStringLiteral("--popup"))) {
        window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint |
                              Qt::X11BypassWindowManagerHint);
        window.move(100, 100);
    }
    QTimer raising;
    if (app.arguments().contains(QStringLiteral("--keep-raising"))) {
        QObject::connect(&raising, &QTimer::timeout, &window, &QWidget::raise);
        raising.start(50);
    }
    window.show();
    window.activateWindow();
    if (withoutPid) {
        // Shown, and still without it.
        if (hasProperty(connection, static_cast<xcb_window_t>(window.winId()), wmPid))
            return 3;
        std::printf("shown without a pid\n");
        std::fflush(stdout);
    }
    return app.exec();
}
