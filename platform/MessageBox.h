// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

// The programs' own plain messages: the text and one OK button.
class IMessageBox
{
public:
    IMessageBox() = default;
    virtual ~IMessageBox() = default;
    IMessageBox(const IMessageBox&) = delete;
    IMessageBox& operator=(const IMessageBox&) = delete;

    // Shows `text` modally over `owner` (nullptr: no owner) and returns when
    // the user has closed it.
    virtual void showMessage(QWidget* owner, const QString& text) = 0;

    // A warning with its own caption and a warning icon, modal to the whole
    // application (it may come before any other window exists). A box that
    // has no such form shows the text as a plain message.
    virtual void showWarning(QWidget* owner, const QString& caption, const QString& text)
    {
        Q_UNUSED(caption);
        showMessage(owner, text);
    }
};
