// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11SystemBlanker.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace {

const QString Service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString Path = QStringLiteral("/org/freedesktop/ScreenSaver");

} // namespace

X11SystemBlanker::X11SystemBlanker() = default;

X11SystemBlanker::~X11SystemBlanker()
{
    release();
}

void X11SystemBlanker::suspendServer(bool suspend)
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return;
    int eventBase = 0;
    int errorBase = 0;
    if (!XScreenSaverQueryExtension(display, &eventBase, &errorBase))
        return;
    XScreenSaverSuspend(display, suspend ? True : False);
    XFlush(display);
}

void X11SystemBlanker::holdOff()
{
    if (m_held)
        return;
    m_held = true;
    suspendServer(true);

    // Asynchronous: a desktop without the service answers with an error,
    // which is simply dropped; the start is never held up by the bus.
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Service,
                                                       QStringLiteral("Inhibit"));
    call << QStringLiteral("nimbra") << QStringLiteral("Playing the screen saver");
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), &m_context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &m_context,
                     [this](QDBusPendingCallWatcher* finished) {
                         const QDBusPendingReply<quint32> reply = *finished;
                         finished->deleteLater();
                         if (reply.isError())
                             return;
                         if (!m_held) {
                             // Released while the answer was under way.
                             QDBusMessage un = QDBusMessage::createMethodCall(
                                 Service, Path, Service, QStringLiteral("UnInhibit"));
                             un << reply.value();
                             QDBusConnection::sessionBus().send(un);
                             return;
                         }
                         m_cookie = reply.value();
                         m_inhibited = true;
                     });
}

void X11SystemBlanker::release()
{
    if (!m_held)
        return;
    m_held = false;
    suspendServer(false);
    if (m_inhibited) {
        QDBusMessage un =
            QDBusMessage::createMethodCall(Service, Path, Service, QStringLiteral("UnInhibit"));
        un << m_cookie;
        QDBusConnection::sessionBus().send(un);
        m_inhibited = false;
    }
}
