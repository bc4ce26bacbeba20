// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lumet/tasks/TaskScheduler.h"

#include <QStringList>
#include <functional>

// A reminder window that is "up" while onShow runs: the test decides what
// happens meanwhile (later ticks, checks), then the user "closes" it.
class FakeHintWindow final : public IHintWindow
{
public:
    void setHintText(const QString& text) override
    {
        texts.append(text);
        if (events)
            events->append(QStringLiteral("text:") + text);
    }
    bool isHintShown() const override { return shown; }
    void showHintModal() override
    {
        ++showings;
        if (events)
            events->append(QStringLiteral("show"));
        shown = true;
        if (onShow)
            onShow();
        shown = false;
    }

    QStringList texts;
    int showings = 0;
    bool shown = false;
    QStringList* events = nullptr; // shared record of what happened in which order
    std::function<void()> onShow;
};
