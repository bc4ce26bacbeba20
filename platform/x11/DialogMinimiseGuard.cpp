// SPDX-License-Identifier: GPL-3.0-or-later
#include "DialogMinimiseGuard.h"

#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>

bool DialogMinimiseGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && dialog->isWindow() && (dialog->windowState() & Qt::WindowMinimized)) {
            // After the state change has been handled: restoring from inside
            // it is undone by the rest of its handling.
            QPointer<QDialog> shown(dialog);
            QTimer::singleShot(0, dialog, [shown] {
                if (!shown || !shown->isVisible() || !(shown->windowState() & Qt::WindowMinimized))
                    return;
                shown->setWindowState(shown->windowState() & ~Qt::WindowMinimized);
                shown->raise();
                shown->activateWindow();
            });
        }
    }
    return QObject::eventFilter(watched, event);
}
