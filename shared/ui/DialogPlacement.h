// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QScreen>
#include <QWidget>

// A dialog frame: title and close box, nothing to minimise or maximise.
inline Qt::WindowFlags DialogWindowFlags()
{
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint |
           Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

// Both programs' dialogs open in the middle of the desktop: they have no
// owner window to centre on.
inline void CentreOnScreen(QWidget* dialog)
{
    if (const QScreen* screen = dialog->screen()) {
        QRect frame = dialog->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        dialog->move(frame.topLeft());
    }
}
