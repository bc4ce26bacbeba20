// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

// The desktop's file-open dialog, single selection.
class IFileOpenDialog
{
public:
    IFileOpenDialog() = default;
    virtual ~IFileOpenDialog() = default;
    IFileOpenDialog(const IFileOpenDialog&) = delete;
    IFileOpenDialog& operator=(const IFileOpenDialog&) = delete;

    // Lets the user choose one file, modally over `owner` (nullptr: no owner).
    // `filter` is a list of caption and pattern pairs, all separated by "|"
    // ("swf files(*.swf)|*.swf|any files(*.*)|*.*"); the first pair is
    // selected. The dialog opens in `folder` when it exists. Returns the full
    // path of the chosen file, or the empty text when the user cancelled.
    virtual QString openFile(QWidget* owner, const QString& filter, const QString& folder) = 0;
};
