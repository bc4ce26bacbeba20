// SPDX-License-Identifier: GPL-3.0-or-later
#include "WaylandSession.h"

// Chooses xcb when the environment names both a Wayland and an X display, unless a plug-in other
// than Wayland's was asked for; an empty choice leaves the environment untouched.
QByteArray QpaPlatformFor(const QByteArray& waylandDisplay, const QByteArray& display,
                          const QByteArray& qpaPlatform)
{
    if (waylandDisplay.isEmpty() || display.isEmpty())
        return {};
    // Sessions often set "wayland" (or "wayland;xcb") for every Qt program.
    const QByteArray asked = qpaPlatform.trimmed().toLower();
    // " Wayland;xcb" has become "wayland;xcb" here and is overridden; "xcb;wayland" stands.
    if (!asked.isEmpty() && !asked.startsWith("wayland"))
        return {};
    return QByteArrayLiteral("xcb");
}

void UseXcbUnderWayland()
{
    const QByteArray platform =
        QpaPlatformFor(qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY"), qgetenv("QT_QPA_PLATFORM"));
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
}
