// SPDX-License-Identifier: GPL-3.0-or-later
#include "nimbra/ShockwaveFlash.h"

#include <QCoreApplication>

// The player library is not built yet.
std::unique_ptr<TShockwaveFlash> LoadShockwaveFlash(QWidget* /*parent*/, QString* error)
{
    if (error)
        *error = QCoreApplication::translate("Nimbra", "The movie player is not available");
    return nullptr;
}
