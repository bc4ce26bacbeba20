// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shared/ui/ProgramApplication.h"

#include "platform/MessageBox.h"

// nimbra's error box: caption "Nimbra", the error icon, one OK button.
inline ErrorBoxStyle NimbraErrorStyle()
{
    return ErrorBoxStyle{QStringLiteral("Nimbra")};
}

void ShowErrorBox(IMessageBox& messages, QWidget* owner, const QString& message);
