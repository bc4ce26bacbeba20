// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Shell.h"

#include <QStringList>

// Records what would have been opened.
class FakeShell final : public IShell
{
public:
    bool open(const QString& path) override
    {
        // Recorded whatever the outcome, so a path is listed even when `result` is false and the
        // call reports failure.
        opened.append(path);
        return result;
    }

    bool openDocument(const QString& path) override
    {
        openedDocuments.append(path);
        return result;
    }

    QStringList opened;
    QStringList openedDocuments;
    // Shared by open() and openDocument().
    bool result = true;
};
