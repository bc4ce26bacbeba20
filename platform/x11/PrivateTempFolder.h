// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/TempFolder.h"

// $XDG_RUNTIME_DIR when set; else "<system temp>/lumet-<uid>", made with mode
// 0700 and used only when it is a real folder of this user that nobody else
// can enter; else a fresh folder of its own under the system temp folder.
class PrivateTempFolder final : public ITempFolder
{
public:
    QString userTempDir() override;

private:
    QString m_dir;
};
