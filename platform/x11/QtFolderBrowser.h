// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FolderBrowser.h"

// Asks the user for a folder through Qt's own directory dialog.
class QtFolderBrowser final : public IFolderBrowser
{
public:
    QString browseFolder(QWidget* owner, const QString& title) override;
};
