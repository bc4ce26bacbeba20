// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FolderBrowser.h"

#include <QStringList>

// Answers with `answer` (empty: the user cancelled) and records the captions.
class FakeFolderBrowser final : public IFolderBrowser
{
public:
    QString browseFolder(QWidget* owner, const QString& title) override
    {
        owners.append(owner);
        titles.append(title);
        return answer;
    }

    QString answer;
    QStringList titles;
    QList<QWidget*> owners;
};
