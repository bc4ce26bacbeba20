// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/CompositorWatch.h"

#include <QByteArray>
#include <QObject>

#include <memory>

class QSocketNotifier;
struct _XDisplay;

// The owner of the selection _NET_WM_CM_S<screen>, which every compositing
// manager takes, followed through XFixes selection events on a connection of
// its own: no polling, and nothing of Qt's own connection is touched.
class X11CompositorWatch final : public QObject, public ICompositorWatch
{
    Q_OBJECT

public:
    // Watches the default screen of `displayName` (empty: Qt's display when
    // Qt runs on X11, else $DISPLAY). A display that cannot be opened, or one
    // without XFixes, is watched as one without a compositing manager.
    explicit X11CompositorWatch(const QByteArray& displayName = {}, QObject* parent = nullptr);
    ~X11CompositorWatch() override;

    bool compositing() const override { return m_compositing; }
    void setChanged(std::function<void(bool)> handler) override { m_changed = std::move(handler); }

    // Whether the display is watched at all.
    bool isWatching() const { return m_display != nullptr; }

private:
    void readEvents();

    _XDisplay* m_display = nullptr;
    unsigned long m_selection = 0;
    int m_eventBase = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_compositing = false;
    std::function<void(bool)> m_changed;
};
