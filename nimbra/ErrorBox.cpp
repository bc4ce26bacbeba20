// SPDX-License-Identifier: GPL-3.0-or-later
#include "ErrorBox.h"

void ShowErrorBox(IMessageBox& messages, QWidget* owner, const QString& message)
{
    ReportError(&messages, owner, NimbraErrorStyle(), message);
}
