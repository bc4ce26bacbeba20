// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/EventWait.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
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

// Chooses `path` in a shown file dialog as a user would: types it into the
// dialog's file-name box and presses the dialog's accept button once the
// dialog has taken it (the box may show it relative to the dialog's folder,
// and the button is enabled only when the dialog's model knows the path).
// Calls on the dialog itself (selectFile, accept) race with the model's
// loading of the folder and with the box getting the focus: a focused box
// keeps its old text, and the dialog then answers its own folder.
inline void chooseInFileDialog(QFileDialog* dialog, const QString& path)
{
    auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(nameBox, nullptr) << "the dialog has no file-name box";
    ASSERT_NE(buttons, nullptr) << "the dialog has no buttons";
    QPushButton* acceptButton = nullptr;
    for (QAbstractButton* button : buttons->buttons())
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
            acceptButton = qobject_cast<QPushButton*>(button);
    ASSERT_NE(acceptButton, nullptr) << "the dialog has no accept button";

    const QString wanted = QFileInfo(path).canonicalFilePath();
    const auto taken = [&] {
        const QStringList files = dialog->selectedFiles();
        return acceptButton->isEnabled() && files.size() == 1 &&
               QFileInfo(files.constFirst()).canonicalFilePath() == wanted;
    };
    nameBox->setFocus();
    nameBox->setText(path);
    ASSERT_TRUE(waitFor(taken, 30000))
        << "the dialog never took " << path.toStdString()
        << " (box: " << nameBox->text().toStdString()
        << ", chosen: " << dialog->selectedFiles().join(QLatin1Char(' ')).toStdString() << ")";
    acceptButton->click();
}
