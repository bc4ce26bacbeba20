// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

// Waits for a modal dialog of type `Dialog` to come up, then lets `answer`
// act on it the way a user would (clicks, keys). A dialog that never comes
// up, or that the answer leaves open, is closed, so that the test fails
// instead of hanging. Several answers may wait at once, one per dialog type.
template <class Dialog> void whenModalShows(const std::function<void(Dialog*)>& answer)
{
    auto* poll = new QTimer(qApp);
    auto* givenUp = new QTimer(poll);
    givenUp->setSingleShot(true);
    QObject::connect(givenUp, &QTimer::timeout, poll, [poll] {
        ADD_FAILURE() << "the dialog never came up";
        if (auto* open = qobject_cast<Dialog*>(QApplication::activeModalWidget()))
            open->done(0);
        poll->deleteLater();
    });
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        answer(dialog);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the dialog is still open";
            dialog->done(0);
        }
        poll->deleteLater();
    });
    poll->start(10);
    givenUp->start(30000);
}
