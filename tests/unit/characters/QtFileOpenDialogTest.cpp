// SPDX-License-Identifier: GPL-3.0-or-later
// The real file-open dialog of "Select Lumet File...", answered the way a
// user would, and the filter it is given.
#include "platform/x11/QtFileOpenDialog.h"
#include "support/FileDialogAnswer.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks the file-open dialog from two sides: the name filters built from a caption|pattern text,
// and a real dialog answered by a callback. Tests that open the dialog register their answer with
// whenFileDialogShows before they call openFile, since openFile gives back its result only once
// the dialog has been answered. The same filter text, two caption and pattern pairs, feeds them
// all.
const QString kFilter = QStringLiteral("swf files(*.swf)|*.swf|any files(*.*)|*.*");

// The dialog matches its patterns with the file system's letter case, which
// on Linux is exact: the patterns themselves must ignore case.
bool shownBy(const QString& filter, const QString& file)
{
    // The last parenthesis opens the pattern list, so a caption with parentheses of its own is
    // skipped.
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    // The length drops the opening and the closing parenthesis: "x (*.a *.b)" has 11 characters
    // with the parenthesis at 2, which leaves 7, "*.a *.b". The filter must therefore end in ")".
    const QStringList patterns =
        filter.mid(open + 1, filter.size() - open - 2).split(QLatin1Char(' '));
    // fromWildcard anchors the pattern to the whole name, which is why "a.swf.bak" must not match.
    for (const QString& pattern : patterns)
        if (QRegularExpression::fromWildcard(pattern, Qt::CaseSensitive).match(file).hasMatch())
            return true;
    return false;
}

TEST(QtFileOpenDialog, filterPatternsIgnoreCaseAndAnyFileMeansEveryFile)
{
    const QStringList filters = QtFileOpenDialog::nameFilters(kFilter);
    // Stops the test here on a wrong count, as the rows below index filters 0 and 1.
    ASSERT_EQ(filters.size(), 2);
    const struct
    {
        int filter;
        const char* file;
        bool shown;
    } rows[] = {
        {0, "a.swf", true},      {0, "B.SWF", true},      {0, "c.Swf", true},
        {0, "a.swf.bak", false}, {0, "notes.txt", false}, {0, "swf", false},
        {1, "notes.txt", true},  {1, "README", true},     {1, "a.swf", true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(shownBy(filters[row.filter], QString::fromUtf8(row.file)), row.shown)
            << filters[row.filter].toStdString() << " " << row.file;
}

TEST(QtFileOpenDialog, showsTheCaptionsAsGivenAndReturnsTheChosenFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString movie = dir.filePath(QStringLiteral("Robo #1.SWF"));
    QFile file(movie);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    QStringList captions;
    QString directory;
    QString selectedFilter;
    whenFileDialogShows([&](QFileDialog* dialog) {
        if (auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
            for (int i = 0; i < combo->count(); ++i)
                captions.append(combo->itemText(i));
        directory = dialog->directory().absolutePath();
        selectedFilter = dialog->selectedNameFilter();
        chooseInFileDialog(dialog, movie);
    });
    QtFileOpenDialog openDialog;
    const QString chosen = openDialog.openFile(nullptr, kFilter, dir.path());

    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("swf files(*.swf)"), QStringLiteral("any files(*.*)")}));
    EXPECT_EQ(QDir(directory).canonicalPath(), QDir(dir.path()).canonicalPath());
    EXPECT_TRUE(selectedFilter.startsWith(QStringLiteral("swf files")))
        << selectedFilter.toStdString();
    EXPECT_EQ(QFileInfo(chosen).canonicalFilePath(), QFileInfo(movie).canonicalFilePath());
}

TEST(QtFileOpenDialog, cancelGivesEmptyText)
{
    whenFileDialogShows([](QFileDialog* dialog) { dialog->reject(); });
    QtFileOpenDialog openDialog;
    // The start folder does not exist, so cancelling must give empty text even then.
    EXPECT_TRUE(openDialog.openFile(nullptr, kFilter, QStringLiteral("/no/such/folder")).isEmpty());
}

} // namespace
