// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeyEvent>

// The options dialogs have no default or cancel button: Enter and Escape,
// which a dialog would otherwise turn into OK and Cancel, do nothing there.
// Returns true when `event` is such a key and has been swallowed.
inline bool ignoreClosingKey(QKeyEvent* event)
{
    if (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return true;
    default:
        return false;
    }
}
