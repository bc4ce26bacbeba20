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

    enum class Icon
    {
        None,
        Warning,
        Error,
    };
    // The same with its own caption and icon (the plain box's caption is the
    // application's name). Boxes that must be seen over a window that stays
    // on top pass that window as `owner`.
    virtual void showBox(QWidget* owner, const QString& caption, const QString& text, Icon icon)
    {
        Q_UNUSED(caption)
        Q_UNUSED(icon)
        showMessage(owner, text);
    }
};
