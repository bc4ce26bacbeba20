// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

// The file systems mounted in this process's view of the machine.
class IMountTable
{
public:
    IMountTable() = default;
    virtual ~IMountTable() = default;
    IMountTable(const IMountTable&) = delete;
    IMountTable& operator=(const IMountTable&) = delete;

    // The folders at which a pseudo file system is mounted (procfs, sysfs
    // and the like: views of the kernel's state, not files anybody keeps),
    // as this process sees them. Read afresh on each call. Empty when the
    // table cannot be read.
    virtual QStringList pseudoFileSystemFolders() = 0;
};
