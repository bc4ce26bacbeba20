// SPDX-License-Identifier: GPL-3.0-or-later
// The real folder chooser, answered the way a user would: pick a folder and
// accept, or cancel.
#include "platform/x11/QtFolderBrowser.h"
#include "shared/MovieList.h"
#include "support/FileDialogAnswer.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(QtFolderBrowser, ReturnsTheChosenFolderUnderTheGivenTitle)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString chosen = dir.filePath(QStringLiteral("movies"));
    ASSERT_TRUE(QDir().mkpath(chosen));

    QString title;
    whenFileDialogShows([&chosen, &title](QFileDialog* dialog) {
        title = dialog->windowTitle();
        EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
        chooseInFileDialog(dialog, chosen);
    });
    QtFolderBrowser browser;
    const QString result = browser.browseFolder(nullptr, MovieList::folderBrowserTitle());

    EXPECT_EQ(title, QStringLiteral("Please select flash folder ..."));
    EXPECT_EQ(QDir(result).canonicalPath(), QDir(chosen).canonicalPath());
}

TEST(QtFolderBrowser, CancelGivesEmptyText)
{
    QString title;
    whenFileDialogShows([&title](QFileDialog* dialog) {
        title = dialog->windowTitle();
        dialog->reject();
    });
    QtFolderBrowser browser;
    EXPECT_TRUE(browser.browseFolder(nullptr, QStringLiteral("Pick")).isEmpty());
    EXPECT_EQ(title, QStringLiteral("Pick"));
}

TEST(QtFolderBrowser, StartsInTheDesktopFolderElseInTheHomeFolder)
{
    // HOME is the test's own (see run-isolated.sh); it has no desktop folder
    // until one is made.
    const QString home = QDir::homePath();
    const QString desktop = home + QStringLiteral("/Desktop");
    ASSERT_FALSE(QFileInfo::exists(desktop));
    for (const bool haveDesktop : {false, true}) {
        if (haveDesktop) {
            ASSERT_TRUE(QDir().mkpath(desktop));
        }
        QString start;
        whenFileDialogShows([&start](QFileDialog* dialog) {
            start = dialog->directory().absolutePath();
            dialog->reject();
        });
        QtFolderBrowser browser;
        browser.browseFolder(nullptr, QStringLiteral("Pick"));
        EXPECT_EQ(start, haveDesktop ? desktop : home) << "desktop folder: " << haveDesktop;
    }
}

} // namespace
