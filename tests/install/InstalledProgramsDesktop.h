// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/LumetDesktopFixture.h"

#include <QString>
#include <QStringList>

// The installed programs (from a prefix, or from the unpacked package's
// /usr) on a private desktop, started through their links in bin/ as a user
// starts them.
class InstalledProgramsDesktop : public LumetDesktopFixture
{
protected:
    void TearDown() override;

    // Takes write permission from every file and folder under `folder` (given
    // back at the end). Tests run as root, whom that does not stop, so
    // whether anything was written is told by comparing the tree's content.
    void makeReadOnly(const QString& folder);

    // bin/lumet under `prefix` shows the built-in character on the desktop,
    // knows its program folder by the link's real target, and ends on SIGTERM.
    void expectLumetShowsItsCharacter(const QString& prefix);
    // bin/nimbra /c opens the settings dialog, titled "Nimbra ", when the
    // program has one; until then it ends at once with 0, showing nothing.
    void expectNimbraConfigureOpensItsDialog(const QString& prefix);

private:
    QStringList m_readOnly;
};
