// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileOpenDialog.h"

#include <QList>
#include <QStringList>
#include <functional>

// Answers with `answer` (empty: the user cancelled) and records what it was
// asked; `onShow` lets a test look at the program while the "modal" dialog is
// up.
class FakeFileOpenDialog final : public IFileOpenDialog
{
public:
    QString openFile(QWidget* owner, const QString& filter, const QString& folder) override
    {
        owners.append(owner);
        filters.append(filter);
        folders.append(folder);
        if (onShow)
            onShow();
        return answer;
    }

    QString answer;
    QStringList filters;
    QStringList folders;
    std::function<void()> onShow;
    QList<QWidget*> owners;
};
