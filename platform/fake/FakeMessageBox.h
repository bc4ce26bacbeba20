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
        captions.append(QString());
        icons.append(Icon::None);
        if (onShow)
            onShow(text);
    }
    void showBox(QWidget* owner, const QString& caption, const QString& text, Icon icon) override
    {
        owners.append(owner);
        shown.append(text);
        captions.append(caption);
        icons.append(icon);
        if (onShow)
            onShow(text);
    }

    QStringList shown;
    QList<QWidget*> owners;
    QStringList captions; // empty for the plain box
    QList<Icon> icons;
    std::function<void(const QString&)> onShow;
};
