// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/TempFolder.h"

// Hands back the folder given at construction or assigned later to `dir`, unchecked.
class FakeTempFolder final : public ITempFolder
{
public:
    explicit FakeTempFolder(QString d = {}) : dir(std::move(d)) {}
    QString userTempDir() override { return dir; }

    QString dir;
};
