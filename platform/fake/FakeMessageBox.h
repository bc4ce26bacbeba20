// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/MessageBox.h"

#include <QList>
#include <QStringList>
#include <functional>

// Records the messages instead of showing them; `onShow` lets a test look at
// the program's state while the "modal" message is up.
class FakeMessageBox final : public IMessageBox
{
public:
    void showMessage(QWidget* owner, const QString& text) override
    {
        owners.append(owner);
        shown.append(text);
        if (onShow)
            onShow(text);
    }

    void showWarning(QWidget* owner, const QString& caption, const QString& text) override
    {
        captions.append(caption);
        showMessage(owner, text);
    }

    QStringList shown;
    // The captions of the warnings, in order; plain messages add none.
    QStringList captions;
    QList<QWidget*> owners;
    std::function<void(const QString&)> onShow;
};
