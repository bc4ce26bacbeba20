// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/SingleInstance.h"

#include <QStringList>

// Answers acquire() with the preset `available` and logs the name; acquiring leaves `available`
// unchanged, so a repeated call gets the same answer.
class FakeSingleInstance final : public ISingleInstance
{
public:
    bool acquire(const QString& name) override
    {
        asked.append(name);
        return available;
    }

    bool available = true;
    QStringList asked;
};
