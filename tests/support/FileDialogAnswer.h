// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

// Waits for a modal file dialog to come up, then lets `answer` act on it the
// way a user would. A dialog that never comes up, or that the answer leaves
// open, is closed, so that the test fails instead of hanging.
inline void whenFileDialogShows(const std::function<void(QFileDialog*)>& answer)
{
    auto* poll = new QTimer(qApp);
    auto* givenUp = new QTimer(poll);
    givenUp->setSingleShot(true);
    QObject::connect(givenUp, &QTimer::timeout, poll, [poll] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
        poll->deleteLater();
    });
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        answer(dialog);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the dialog is still open";
            dialog->reject();
        }
        poll->deleteLater();
    });
    poll->start(20);
    givenUp->start(60000);
}
