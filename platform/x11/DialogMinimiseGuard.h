// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

// Brings back at once any dialog of the program that the window manager
// minimises. The dialogs have no taskbar entry and, while one is up, every
// other way back to it is disabled, so a minimised dialog would be lost.
// Window managers that honour the dialogs' hints never offer minimise; some
// (openbox) offer it on every titled window. Install it on the application.
class DialogMinimiseGuard : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
