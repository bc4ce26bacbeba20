// SPDX-License-Identifier: GPL-3.0-or-later
// The real folder chooser, answered the way a user would: pick a folder and
// accept, or cancel.
#include "platform/x11/QtFolderBrowser.h"
#include "shared/MovieList.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Waits for the modal chooser to come up, then lets `answer` act on it.
void whenChooserShows(const std::function<void(QFileDialog*)>& answer, QString* title)
{
    auto* poll = new QTimer(qApp);
    auto* givenUp = new QTimer(poll);
    givenUp->setSingleShot(true);
    QObject::connect(givenUp, &QTimer::timeout, poll, [poll] {
        // Nothing came up: close whatever is modal so the test cannot hang.
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
        poll->deleteLater();
    });
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer, title] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        *title = dialog->windowTitle();
        answer(dialog);
        poll->deleteLater();
    });
    poll->start(20);
    givenUp->start(60000);
}

TEST(QtFolderBrowser, ReturnsTheChosenFolderUnderTheGivenTitle)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString chosen = dir.filePath(QStringLiteral("movies"));
    ASSERT_TRUE(QDir().mkpath(chosen));

    QString title;
    whenChooserShows(
        [&chosen](QFileDialog* dialog) {
            EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
            dialog->setDirectory(chosen);
            dialog->selectFile(chosen);
            static_cast<QDialog*>(dialog)->accept(); // public there, as the OK button uses it
        },
        &title);
    QtFolderBrowser browser;
    const QString result = browser.browseFolder(nullptr, MovieList::folderBrowserTitle());

    EXPECT_EQ(title, QStringLiteral("Please select flash folder ..."));
    EXPECT_EQ(QDir(result).canonicalPath(), QDir(chosen).canonicalPath());
}

TEST(QtFolderBrowser, CancelGivesEmptyText)
{
    QString title;
    whenChooserShows([](QFileDialog* dialog) { dialog->reject(); }, &title);
    QtFolderBrowser browser;
    EXPECT_TRUE(browser.browseFolder(nullptr, QStringLiteral("Pick")).isEmpty());
    EXPECT_EQ(title, QStringLiteral("Pick"));
}

} // namespace
