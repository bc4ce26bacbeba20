// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Shell.h"

class X11Shell final : public IShell
{
public:
    bool open(const QString& path) override;
    bool openDocument(const QString& path) override;
};
