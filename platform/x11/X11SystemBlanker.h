// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/SystemBlanker.h"

#include <QObject>

// The X server's own blanker is suspended (MIT-SCREEN-SAVER; the server lifts
// the suspension when our connection closes), and a desktop's
// org.freedesktop.ScreenSaver service, where one runs, is asked to inhibit.
class X11SystemBlanker final : public ISystemBlanker
{
public:
    X11SystemBlanker();
    ~X11SystemBlanker() override;
    void holdOff() override;
    void release() override;

private:
    void suspendServer(bool suspend);

    QObject m_context;
    bool m_held = false;
    quint32 m_cookie = 0;
    bool m_inhibited = false;
};
