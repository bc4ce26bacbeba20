// SPDX-License-Identifier: GPL-3.0-or-later
#include "lumet/stage/StagePlacement.h"

#include "shared/Swfinf.h"

namespace {

constexpr int kFallbackSize = 210;
constexpr int kMargin = 50;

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

QRect PlaceStageRect(StageRule rule, StageCorner corner, QSize size, QSize screen)
{
    const int w = size.width();
    const int h = size.height();
    const int defaultLeft = screen.width() - w - kMargin;
    const int defaultTop = kMargin;

    int left = corner.left;
    int top = corner.top;
    switch (rule) {
    case StageRule::Startup:
        // A corner stored on a larger screen falls back to the default; one
        // that only reaches past the edge stays where it was put.
        if (left == -1 || left > screen.width())
            left = defaultLeft;
        if (top == -1 || top > screen.height())
            top = defaultTop;
        break;
    case StageRule::Menu:
        if (left == -1)
            left = defaultLeft;
        if (top == -1)
            top = defaultTop;
        // Pulled back inside the screen, bottom and top first, then right
        // and left: a stage larger than the screen ends at its top left.
        if (top + h > screen.height())
            top = screen.height() - h;
        if (top < 0)
            top = 0;
        if (left + w > screen.width())
            left = screen.width() - w;
        if (left < 0)
            left = 0;
        break;
    case StageRule::Dialog:
        if (left == -1)
            left = defaultLeft;
        if (top == -1)
            top = defaultTop;
        break;
    }
    return {left, top, w, h};
}
