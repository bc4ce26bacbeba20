// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

// The desktop's folder chooser.
class IFolderBrowser
{
public:
    IFolderBrowser() = default;
    virtual ~IFolderBrowser() = default;
    IFolderBrowser(const IFolderBrowser&) = delete;
    IFolderBrowser& operator=(const IFolderBrowser&) = delete;

    // Lets the user pick an existing folder, modally over `owner` (nullptr: no
    // owner), with `title` as the caption. Returns the folder's path, or the
    // empty text when the user cancelled or nothing usable was chosen.
    virtual QString browseFolder(QWidget* owner, const QString& title) = 0;
};
