// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QList>
#include <QRect>

class QWindow;

// What the stage needs of the desktop it stands on: its monitors, the request
// that uncovers the desktop, a copy of the screen's pixels, and the desktop
// layer for its window. Places and sizes are in the desktop's logical pixels
// (those of window positions), unless said otherwise.
class IStageDesktop
{
public:
    IStageDesktop() = default;
    virtual ~IStageDesktop() = default;
    IStageDesktop(const IStageDesktop&) = delete;
    IStageDesktop& operator=(const IStageDesktop&) = delete;

    // Every monitor's rectangle now, the primary first; none when there is no
    // screen.
    virtual QList<QRect> monitors() = 0;
    // Asks the window manager to show the desktop (every ordinary window
    // minimised). Does nothing without a window manager; never fails.
    virtual void showDesktop() = 0;
    // Takes the last showDesktop() back: the windows it hid come back as they
    // were (those the user had minimised stay minimised). A desktop that was
    // shown already before it stays shown. Never fails.
    virtual void restoreDesktop() = 0;
    // Blocks the calling thread for `ms` milliseconds without processing
    // events, so that the desktop settles before it is copied.
    virtual void wait(int ms) = 0;
    // A copy of `area` of the whole desktop, whichever monitors it lies on, in
    // device pixels: `area`'s size times the device pixel ratio of the
    // monitor that holds most of it (which the image carries). Parts on no
    // monitor are black. A null image when the screen cannot be read.
    virtual QImage grabScreen(const QRect& area) = 0;
    // Puts `window` on the desktop layer: below every ordinary window, kept
    // when the desktop is shown, out of the taskbar and pager, with nothing
    // to close, minimise, maximise, resize or make full screen offered by
    // the window manager. Call it after
    // the native window exists and before it is first shown. Does nothing
    // when `window` has no native window or the display is not X11.
    virtual void makeDesktopWindow(QWindow* window) = 0;
    // Takes `window` off the screen while it stays mapped (concealed), or
    // gives it back its whole area. A concealed window still counts as shown
    // for the program and its web view, which goes on drawing; nothing of it
    // reaches the screen or a screen copy, and clicks pass through it.
    // Drawing into a concealed window is lost: a reveal puts the window's
    // current picture in, in one step with the reveal, so that neither the
    // screen nor a screen copy sees the window without it. Does nothing
    // when `window` has no native window or the display is not X11.
    virtual void setConcealed(QWindow* window, bool concealed) = 0;
};
