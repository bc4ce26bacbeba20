// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/StageDesktop.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWindow>

#include <functional>

// A primary monitor of the test's size (and more monitors when asked for), in
// one colour, that records what was asked of it; waits return at once and
// only add up.
class FakeStageDesktop final : public IStageDesktop
{
public:
    QList<QRect> monitors() override
    {
        if (screen.isEmpty())
            return {};
        return QList<QRect>{QRect(primaryAt, screen)} + others;
    }
    void showDesktop() override { ++desktopShown; }
    void restoreDesktop() override { restoredAfterGrabs.append(static_cast<int>(grabs.size())); }
    void wait(int ms) override
    {
        waited.append(ms);
        if (whileWaiting)
            whileWaiting(); // what happens in the event loop meanwhile
    }
    QImage grabScreen(const QRect& area) override
    {
        grabs.append(area);
        grabsWhileConcealed.append(concealed);
        if (unreadable)
            return {};
        QImage image(area.size(), QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }
    void makeDesktopWindow(QWindow* window) override
    {
        desktopWindows.append(window);
        desktopWindowsWhileVisible.append(window && window->isVisible());
    }
    void setConcealed(QWindow* window, bool on) override
    {
        concealed = on;
        concealLog.append(on);
        concealedWindow = window;
    }

    QSize screen{1024, 768}; // the primary's size; empty: no screen at all
    QPoint primaryAt;
    QList<QRect> others;
    QColor colour{40, 90, 160};
    bool unreadable = false;
    int desktopShown = 0;
    QList<int> restoredAfterGrabs; // at each restoreDesktop(), the grabs made until then
    QList<int> waited;
    std::function<void()> whileWaiting;
    QList<QRect> grabs;
    QList<bool> grabsWhileConcealed;
    QList<QPointer<QWindow>> desktopWindows;
    QList<bool> desktopWindowsWhileVisible;
    bool concealed = false; // the last setConcealed()
    QList<bool> concealLog; // every setConcealed(), in order
    QPointer<QWindow> concealedWindow;
};
