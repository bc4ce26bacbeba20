// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// The Qt platform plug-in a program should ask for, given its environment:
// "xcb" in a Wayland session that offers an X server (XWayland), where
// Qt's own choice would be Wayland, on which a window can neither place
// itself nor lie on the desktop layer, nor see the other windows; empty
// when Qt's own choice stands (not Wayland, no X server, or a plug-in the
// caller asked for that is not Wayland's, such as "offscreen").
QByteArray QpaPlatformFor(const QByteArray& waylandDisplay, const QByteArray& display,
                          const QByteArray& qpaPlatform);

// Sets QT_QPA_PLATFORM from QpaPlatformFor and the process's environment.
// Call first thing in main(), before the application object.
void UseXcbUnderWayland();
