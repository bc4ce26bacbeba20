// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ScreenGuard.h"

#include <QPointer>
#include <QWidget>

// A grab that is refused until `freeAfter` more attempts have been made (-1:
// always refused, with `refusal`), and a record of the windows kept.
class FakeScreenGuard final : public IScreenGuard
{
public:
    Grab grab() override
    {
        ++attempts;
        if (freeAfter < 0 || attempts <= freeAfter) {
            return refusal;
        }
        held = true;
        return Grab::Held;
    }
    void release() override { held = false; }
    void keep(const QList<QWidget*>& windows) override
    {
        kept.clear();
        for (QWidget* w : windows)
            kept.append(w);
    }
    void restore() override { ++restores; }

    int freeAfter = 0;
    Grab refusal = Grab::KeyboardTaken;
    int attempts = 0;
    bool held = false;
    int restores = 0;
    QList<QPointer<QWidget>> kept;
};
