// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/MountTable.h"

// Declares the folders in `pseudoFolders` pseudo file systems.
class FakeMountTable final : public IMountTable
{
public:
    explicit FakeMountTable(QStringList folders = {}) : pseudoFolders(std::move(folders)) {}
    QStringList pseudoFileSystemFolders() override { return pseudoFolders; }

    QStringList pseudoFolders;
};
