// SPDX-License-Identifier: GPL-3.0-or-later
#include "lumet/stage/StagePlacement.h"

#include "shared/Swfinf.h"

namespace {

constexpr int kFallbackSize = 210;
constexpr int kMargin = 50;

bool overlapsAny(const QRect& stage, const QList<QRect>& monitors)
{
    for (const QRect& monitor : monitors)
        if (stage.intersects(monitor))
            return true;
    return false;
}

} // namespace

QSize StageSizeOf(const TSwfInfo& info)
{
    if (info.Status < 1)
        return {kFallbackSize, kFallbackSize};
    return {info.Width, info.Height};
}

QSize FitStageSize(QSize size, QSize screen)
{
    if (screen.isEmpty() || (size.width() <= screen.width() && size.height() <= screen.height()))
        return size;
    return size.scaled(screen, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QRect StageMonitor(const QRect& stage, const QList<QRect>& monitors)
{
    QRect best = monitors.value(0);
    qint64 bestShare = 0;
    for (const QRect& monitor : monitors) {
        const QRect common = stage.intersected(monitor);
        const qint64 share = qint64(common.width()) * common.height();
        if (share > bestShare) {
            best = monitor;
            bestShare = share;
        }
    }
    return best;
}

QRect PlaceStageRect(StageRule rule, StageCorner corner, QSize size, const QList<QRect>& monitors)
{
    const int w = size.width();
    const int h = size.height();
    const QRect primary = monitors.value(0);
    QRect desktop;
    for (const QRect& monitor : monitors)
        desktop = desktop.united(monitor);
    const int defaultLeft = primary.x() + primary.width() - w - kMargin;
    const int defaultTop = primary.y() + kMargin;

    int left = corner.left;
    int top = corner.top;
    switch (rule) {
    case StageRule::Startup:
        // A corner stored on a larger desktop falls back to the default.
        if (left == -1 || left > desktop.x() + desktop.width())
            left = defaultLeft;
        if (top == -1 || top > desktop.y() + desktop.height())
            top = defaultTop;
        // A monitor unplugged since, or a gap between monitors, would hold
        // the character where nothing shows it (and its copied backdrop
        // black): it comes back at the default corner.
        if (!overlapsAny(QRect(left, top, w, h), monitors)) {
            left = defaultLeft;
            top = defaultTop;
        }
        [[fallthrough]];
    case StageRule::Menu:
    case StageRule::Dialog: {
        if (left == -1)
            left = defaultLeft;
        if (top == -1)
            top = defaultTop;
        const QRect screen = StageMonitor(QRect(left, top, w, h), monitors);
        // A file chosen in the dialog may be far larger than the character
        // before it, whose corner it takes: at a corner near the right edge
        // only a sliver would show. One that fits its monitor goes fully on
        // it; one that does not is left where it is. At start-up the same
        // for a stage partly off its monitor.
        if (rule != StageRule::Menu && (w > screen.width() || h > screen.height()))
            break;
        // Pulled back inside its monitor, bottom and top first, then right
        // and left: a stage larger than the monitor ends at its top left.
        if (top + h > screen.y() + screen.height())
            top = screen.y() + screen.height() - h;
        if (top < screen.y())
            top = screen.y();
        if (left + w > screen.x() + screen.width())
            left = screen.x() + screen.width() - w;
        if (left < screen.x())
            left = screen.x();
        break;
    }
    }
    return {left, top, w, h};
}
