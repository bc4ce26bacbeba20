// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/StageDesktop.h"

#include <QPointer>
#include <QTimer>

// The monitors through Qt; the screen copy, the EWMH "show desktop" request
// and the desktop window type through Xlib; concealing through the X shape
// extension.
//
// Under KWin on Wayland a click on Plasma's desktop (a native surface, which
// sends XWayland nothing), or that desktop starting after the stage, stacks
// it over the stage's X window for good; the stage is raised back within its
// layer once a second there.
class X11StageDesktop final : public IStageDesktop
{
public:
    QList<QRect> monitors() override;
    void showDesktop() override;
    void wait(int ms) override;
    QImage grabScreen(const QRect& area) override;
    void makeDesktopWindow(QWindow* window) override;
    void setConcealed(QWindow* window, bool concealed) override;

private:
    void keepAboveNativeDesktop(QWindow* window);

    QPointer<QWindow> m_stage;
    QTimer m_raise;
};
