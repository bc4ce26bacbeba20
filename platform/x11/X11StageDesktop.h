// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/StageDesktop.h"

#include <QPointer>
#include <QTimer>

#include <memory>

class X11DesktopLayerKeeper;

// The monitors through Qt; the screen copy, the EWMH "show desktop" request
// and the desktop window type through Xlib; concealing through the X shape
// extension. The desktop window is kept above the desktop's own one
// (X11DesktopLayerKeeper, which follows the window manager's stacking).
//
// Under KWin on Wayland a click on Plasma's desktop (a native surface, which
// sends XWayland nothing), or that desktop starting after the stage, stacks
// it over the stage's X window for good; the stage is raised back within its
// layer once a second there.
class X11StageDesktop final : public IStageDesktop
{
public:
    X11StageDesktop();
    ~X11StageDesktop() override;

    QList<QRect> monitors() override;
    void showDesktop() override;
    void restoreDesktop() override;
    void wait(int ms) override;
    QImage grabScreen(const QRect& area) override;
    void makeDesktopWindow(QWindow* window) override;
    void setConcealed(QWindow* window, bool concealed) override;

private:
    void keepAboveNativeDesktop(QWindow* window);

    std::unique_ptr<X11DesktopLayerKeeper> m_layerKeeper;
    bool m_desktopShownByUs = false; // _NET_SHOWING_DESKTOP was 0 before showDesktop()
    QPointer<QWindow> m_stage;
    QTimer m_raise;
};
