// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/RegistryStorage.h"

#include <QByteArrayList>

// The settings file in memory.
class FakeRegistryStorage final : public IRegistryStorage
{
public:
    std::optional<QByteArray> read() override
    {
        ++reads;
        if (failRead)
            return std::nullopt;
        return content;
    }

    QString readError() const override { return failRead ? readErrorText : QString(); }

    bool modify(const Edit& edit) override
    {
        // A failed read ends the call before `edit` runs, so the callback is not handed content
        // that counts as unreadable.
        if (failRead)
            return false;
        const auto replacement = edit(content);
        // An edit that returns nothing counts as success, even with `failWrite` set; `content` and
        // `writes` stay as they were.
        if (!replacement)
            return true;
        if (failWrite)
            return false;
        // The copy is of the old content, so it has to be taken before the assignment below.
        if (replacement->keepCopy)
            keptCopies.append(content);
        content = replacement->content;
        ++writes;
        return true;
    }

    QByteArray newestKeptCopy() override
    {
        return keptCopies.isEmpty() ? QByteArray() : keptCopies.last();
    }

    QByteArray content;
    QByteArrayList keptCopies;
    bool failRead = false;
    QString readErrorText; // what readError() says while failRead holds
    bool failWrite = false;
    int reads = 0;
    int writes = 0;
};
