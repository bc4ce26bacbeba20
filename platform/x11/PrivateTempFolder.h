// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/TempFolder.h"

// $XDG_RUNTIME_DIR when it is a real folder (not a link) of this user with
// mode 0700, as Qt's own runtime-location check asks; else
// "<system temp>/lumet-<uid>", made with mode 0700 and used only when it is
// such a folder; else a private folder "lumet-<uid>-XXXXXX" under the system
// temp folder, the one an earlier start made when there is one, so that
// starts do not leave a new folder each.
class PrivateTempFolder final : public ITempFolder
{
public:
    QString userTempDir() override;

private:
    QString m_dir;
};
