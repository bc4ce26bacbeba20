// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;
struct _XDisplay;

// Keeps one desktop-type window above the desktop's own desktop window
// (xfdesktop's, caja's): window managers stack every desktop-type window in
// one layer and raise the desktop's own one over ours when it is clicked or
// when it starts later. The stacking list on the root window is followed on a
// connection of its own; whenever another desktop-type window stands above
// ours, the window manager is asked to restack ours above it. Normal windows
// stay above both.
class X11DesktopLayerKeeper final : public QObject
{
    Q_OBJECT

public:
    // `window` is the X window id of the client window. A display that
    // cannot be opened keeps nothing.
    explicit X11DesktopLayerKeeper(unsigned long window, QObject* parent = nullptr);
    ~X11DesktopLayerKeeper() override;

private:
    void readEvents();
    void keepAbove();
    void raiseAbove(unsigned long sibling);
    void sendToRoot(unsigned long window, const char* message, long l0, long l1, long l2);

    _XDisplay* m_display = nullptr;
    unsigned long m_window = 0;
    unsigned long m_stacking = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
