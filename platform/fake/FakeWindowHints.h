// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/WindowHints.h"

#include <QList>
#include <QPointer>
#include <QWindow>

// Records which windows were kept out of the taskbar, and whether each was
// still unmapped at the time.
class FakeWindowHints final : public IWindowHints
{
public:
    void skipTaskbar(QWindow* window) override
    {
        hinted.append(window);
        hintedWhileVisible.append(window && window->isVisible());
    }

    QList<QPointer<QWindow>> hinted;
    QList<bool> hintedWhileVisible;
};
