// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/MessageBox.h"

// Shows modal Qt message boxes with a single OK button, returning once they are closed.
class QtMessageBox final : public IMessageBox
{
public:
    void showMessage(QWidget* owner, const QString& text) override;
    void showBox(QWidget* owner, const QString& caption, const QString& text, Icon icon) override;
};
