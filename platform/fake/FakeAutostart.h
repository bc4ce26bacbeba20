// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Autostart.h"

// An autostart entry in memory.
class FakeAutostart final : public IAutostart
{
public:
    bool exists() override { return entry.has_value(); }
    std::optional<QString> program() override { return entry; }
    bool install(const QString& programPath) override
    {
        // A refused write keeps the previous entry, so program() still gives the old path.
        if (failWrite)
            return false;
        entry = programPath;
        return true;
    }
    bool remove() override
    {
        const bool had = entry.has_value();
        entry.reset();
        return had;
    }

    // nullopt means no entry; an empty text is an entry without a program, for which exists() is
    // true.
    std::optional<QString> entry;
    bool failWrite = false;
};
