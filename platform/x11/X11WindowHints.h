// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/WindowHints.h"

class X11WindowHints final : public IWindowHints
{
public:
    void skipTaskbar(QWindow* window) override;
};
