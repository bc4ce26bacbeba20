// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/MovieList.h"
#include "platform/fake/FakeFolderBrowser.h"
#include "platform/fake/FakeMountTable.h"
#include "platform/fake/FakeShell.h"
#include "shared/Errors.h"
#include "shared/TextListFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/CaseName.h"

namespace {

// Drives MovieList through loading, saving, adding, removing and selecting, with fakes for the
// folder browser, shell and mount table and real list files in a temporary directory. Tests mostly
// fill the list through loadLines, which writes a list file and loads it, then run one operation
// and compare paths, names and selected index. Loading itself sets a selection, so tests that need
// another starting point call select afterwards. The parameterised suites derive from this fixture
// and take a case struct, whose text labels a failure.
class MovieListTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString& relative) const { return m_dir.filePath(relative); }

    // Makes the parent folders first, since QFile::open creates a file but no folders. A failed
    // ASSERT leaves only this helper, not the test that called it.
    void touch(const QString& relative)
    {
        const QString full = path(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(full).path()));
        QFile file(full);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // Fills the list from text, as a list file would.
    void loadLines(const QStringList& lines, const QString& current = QString())
    {
        // Each call writes the same file name, so a second call in one test replaces the first
        // list.
        const QString file = path(QStringLiteral("ScreenSaver.lit"));
        SaveTextList(file, lines);
        // With the default empty current path, a list that has entries ends up with its first
        // entry selected.
        m_list.Load(file, current);
    }

    QTemporaryDir m_dir;
    FakeFolderBrowser m_browser;
    FakeShell m_shell;
    FakeMountTable m_mounts;
    // Declared after the three fakes it is built from. Members are constructed in this order and
    // destroyed in reverse, so the fakes exist before the list and outlive it.
    MovieList m_list{m_browser, m_shell, m_mounts};
};

TEST_F(MovieListTest, LoadFillsNamesAndKeepsEmptyLines)
{
    loadLines({"/m/one.swf", "", "/m/sub/two.SWF", "relative.swf", "/m/dir/"});
    EXPECT_EQ(m_list.paths(),
              QStringList({"/m/one.swf", "", "/m/sub/two.SWF", "relative.swf", "/m/dir/"}));
    // Names run parallel to paths, one for each entry. A name is the text after the last slash, so
    // "/m/dir/" gives an empty name, "relative.swf" is its own name, and an empty line keeps its
    // slot in both lists.
    EXPECT_EQ(m_list.names(), QStringList({"one.swf", "", "two.SWF", "relative.swf", ""}));
}

struct SelectionCase
{
    const char* what;
    QStringList lines;
    QString current;
    // Expected index into lines, or -1 when nothing can be selected.
    int selected;
};

class MovieListLoadSelection : public MovieListTest,
                               public ::testing::WithParamInterface<SelectionCase>
{
};

TEST_P(MovieListLoadSelection, SelectsCurrentMovieElseFirst)
{
    const SelectionCase& c = GetParam();
    loadLines(c.lines, c.current);
    EXPECT_EQ(m_list.selectedIndex(), c.selected) << c.what;
    // QStringList::at needs a valid index, so -1 is turned into an empty path before the lookup.
    EXPECT_EQ(m_list.SelectedPath(), c.selected >= 0 ? c.lines.at(c.selected) : QString())
        << c.what;
}

// An exact match picks the lowest index: "/b.swf" stands at 1 and 2, and 1 is selected. Without a
// match, index 0 is the fallback, and an empty list has none, hence -1. An empty current path must
// not match an empty line: with "/a.swf" and "" the result is 0, not 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, MovieListLoadSelection,
    ::testing::Values(
        SelectionCase{"current found", {"/a.swf", "/b.swf", "/c.swf"}, "/b.swf", 1},
        SelectionCase{"first of equal paths", {"/a.swf", "/b.swf", "/b.swf"}, "/b.swf", 1},
        SelectionCase{"current missing", {"/a.swf", "/b.swf"}, "/x.swf", 0},
        // Linux paths differ by letter case.
        SelectionCase{"other letter case is another file", {"/a.swf", "/B.swf"}, "/b.swf", 0},
        SelectionCase{"no current movie skips empty lines", {"/a.swf", ""}, "", 0},
        SelectionCase{"empty list", {}, "/a.swf", -1}),
    caseName<SelectionCase>);

TEST_F(MovieListTest, FailedLoadRaisesAndLeavesAnEmptyList)
{
    // The list needs an entry and a selection beforehand, so that the checks after the failed load
    // show both being dropped.
    loadLines({"/a.swf"});
    const QString missing = path(QStringLiteral("gone.lit"));
    EXPECT_THROW(m_list.Load(missing, QString()), EFOpenError);
    EXPECT_EQ(m_list.count(), 0);
    EXPECT_EQ(m_list.names().size(), 0);
    EXPECT_EQ(m_list.selectedIndex(), -1);
}

TEST_F(MovieListTest, ClearedListSavesZeroLengthFile)
{
    loadLines({"/a.swf", "/b.swf"}, "/b.swf");
    m_list.Clear();
    EXPECT_EQ(m_list.selectedIndex(), -1);
    EXPECT_EQ(m_list.SelectedPath(), QString());

    // This is the file loadLines wrote with two entries, so a size of 0 shows that saving an empty
    // list replaces the old content.
    const QString file = path(QStringLiteral("ScreenSaver.lit"));
    m_list.Save(file);
    EXPECT_EQ(QFileInfo(file).size(), 0);
}

TEST_F(MovieListTest, SaveWritesPathsInListOrder)
{
    loadLines({"/z/b.swf", "/y/a.swf"});
    // Placement goes by name, not by folder: "c.swf" sorts after "b.swf" and "a.swf" and is
    // appended, although "/x" sorts before "/y" and "/z".
    m_list.AddFile(QStringLiteral("/x/c.swf"));
    const QString file = path(QStringLiteral("out.lit"));
    m_list.Save(file);
    EXPECT_EQ(LoadTextList(file), QStringList({"/z/b.swf", "/y/a.swf", "/x/c.swf"}));
}

struct AddFileCase
{
    const char* what;
    QStringList before;
    // Passed to select after loading; -1 removes the selection that loading made.
    int selectedBefore;
    QString added;
    QStringList after;
    int selectedAfter;
};

class MovieListAddFile : public MovieListTest, public ::testing::WithParamInterface<AddFileCase>
{
};

TEST_P(MovieListAddFile, FollowsInsertAndDuplicateRules)
{
    const AddFileCase& c = GetParam();
    loadLines(c.before);
    m_list.select(c.selectedBefore);

    m_list.AddFile(c.added);

    EXPECT_EQ(m_list.paths(), c.after) << c.what;
    EXPECT_EQ(m_list.selectedIndex(), c.selectedAfter) << c.what;
    // The loop below uses one index for both lists, so their sizes have to agree first.
    ASSERT_EQ(m_list.names().size(), m_list.paths().size());
    for (int i = 0; i < m_list.count(); ++i)
        EXPECT_EQ(m_list.names().at(i), MovieList::nameOfPath(m_list.paths().at(i)));
}

// A new movie goes before the first entry, counted from the top, whose name is greater, or at the
// end if there is none. Adding "a1.swf" to b, a stops at b and lands at 0, though a follows. An
// equal name is not greater, so "/y/a.swf" passes "/x/a.swf" and lands at 1, before b. The added
// movie becomes selected, and a duplicate path selects the entry already there. A rejected path
// changes neither list nor selection, even when that selection is -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, MovieListAddFile,
    ::testing::Values(
        AddFileCase{"into empty list", {}, -1, "/m/a.swf", {"/m/a.swf"}, 0},
        AddFileCase{"upper-case extension", {}, -1, "/m/CLIP.SWF", {"/m/CLIP.SWF"}, 0},
        AddFileCase{"backup file ignored", {"/m/a.swf"}, 0, "/m/clip.swf.bak", {"/m/a.swf"}, 0},
        AddFileCase{"text file ignored", {"/m/a.swf"}, -1, "/m/notes.txt", {"/m/a.swf"}, -1},
        AddFileCase{"extension of a folder name ignored", {}, -1, "/m.swf/clip", {}, -1},
        AddFileCase{"line break in name cannot be stored", {}, -1, "/m/a\nb.swf", {}, -1},
        AddFileCase{"duplicate selects existing",
                    {"/m/a.swf", "/m/b.swf"},
                    0,
                    "/m/b.swf",
                    {"/m/a.swf", "/m/b.swf"},
                    1},
        AddFileCase{"other letter case is another file",
                    {"/m/a.swf"},
                    0,
                    "/M/a.swf",
                    {"/m/a.swf", "/M/a.swf"},
                    1},
        AddFileCase{"unsorted list: greater name appends",
                    {"/m/b.swf", "/m/a.swf"},
                    0,
                    "/m/c.swf",
                    {"/m/b.swf", "/m/a.swf", "/m/c.swf"},
                    2},
        AddFileCase{"unsorted list: first greater entry wins",
                    {"/m/b.swf", "/m/a.swf"},
                    0,
                    "/m/a1.swf",
                    {"/m/a1.swf", "/m/b.swf", "/m/a.swf"},
                    0},
        AddFileCase{"same name in another folder lands after",
                    {"/x/a.swf", "/x/b.swf"},
                    0,
                    "/y/a.swf",
                    {"/x/a.swf", "/y/a.swf", "/x/b.swf"},
                    1},
        AddFileCase{
            "hidden movie sorts first", {"/m/a.swf"}, 0, "/m/.swf", {"/m/.swf", "/m/a.swf"}, 0}),
    caseName<AddFileCase>);

struct RemoveCase
{
    const char* what;
    // How many entries the list gets, taken from the front of the three in the test.
    int count;
    int selected;
    QStringList after;
    int selectedAfter;
};

class MovieListRemove : public MovieListTest, public ::testing::WithParamInterface<RemoveCase>
{
};

TEST_P(MovieListRemove, SelectsSuccessorElseLast)
{
    const RemoveCase& c = GetParam();
    const QStringList all{"/0.swf", "/1.swf", "/2.swf"};
    loadLines(all.mid(0, c.count));
    m_list.select(c.selected);

    m_list.Remove();

    EXPECT_EQ(m_list.paths(), c.after) << c.what;
    EXPECT_EQ(m_list.names().size(), c.after.size()) << c.what;
    EXPECT_EQ(m_list.selectedIndex(), c.selectedAfter) << c.what;
}

// The index stays put when a successor moves into it: removing 1 of three leaves "/2.swf" at 1.
// Removing the last, index 2, falls back to 1, and removing the only entry gives -1. With nothing
// selected, Remove leaves the list as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, MovieListRemove,
    ::testing::Values(RemoveCase{"middle", 3, 1, {"/0.swf", "/2.swf"}, 1},
                      RemoveCase{"first", 3, 0, {"/1.swf", "/2.swf"}, 0},
                      RemoveCase{"last selects new last", 3, 2, {"/0.swf", "/1.swf"}, 1},
                      RemoveCase{"only entry", 1, 0, {}, -1},
                      RemoveCase{"nothing selected", 3, -1, {"/0.swf", "/1.swf", "/2.swf"}, -1},
                      RemoveCase{"empty list", 0, -1, {}, -1}),
    caseName<RemoveCase>);

TEST_F(MovieListTest, SelectOutsideTheListSelectsNothing)
{
    loadLines({"/a.swf", "/b.swf"});
    // Two entries make 0 and 1 the valid indexes, so 2 is just past the end. Loading had selected
    // 0, so there is a selection to lose.
    m_list.select(2);
    EXPECT_EQ(m_list.selectedIndex(), -1);
    // Selects a real entry again, so that the next -1 cannot be left over from the call above.
    m_list.select(1);
    m_list.select(-7);
    EXPECT_EQ(m_list.selectedIndex(), -1);
}

TEST_F(MovieListTest, OpenSelectedOpensOnlyTheSelectedMovie)
{
    m_list.OpenSelected();
    loadLines({"/a.swf", "/b c.swf"}, "/b c.swf");
    m_list.OpenSelected();
    m_list.select(-1);
    m_list.OpenSelected();
    // Of the three calls, the first has an empty list and the last has no selection, so just the
    // middle one reaches the shell. The path arrives whole, space included.
    EXPECT_EQ(m_shell.openedDocuments, QStringList{"/b c.swf"});
    EXPECT_TRUE(m_shell.opened.isEmpty());
}

TEST_F(MovieListTest, AddFolderAsksTheBrowserAndSelectsFirstWhenNothingSelected)
{
    // Created in the order b, a, while the list is expected to hold a, b.
    touch(QStringLiteral("movies/b.swf"));
    touch(QStringLiteral("movies/a.swf"));
    touch(QStringLiteral("movies/readme.txt"));
    m_browser.answer = path(QStringLiteral("movies"));

    m_list.AddFolder(nullptr);

    EXPECT_EQ(m_browser.titles, QStringList{"Please select flash folder ..."});
    EXPECT_EQ(m_list.paths(), QStringList({path("movies/a.swf"), path("movies/b.swf")}));
    EXPECT_EQ(m_list.selectedIndex(), 0);
}

TEST_F(MovieListTest, AddFolderKeepsTheSelectedEntrySelected)
{
    touch(QStringLiteral("movies/a.swf"));
    touch(QStringLiteral("movies/b.swf"));
    loadLines({"/old/c.swf"}, "/old/c.swf");
    m_browser.answer = path(QStringLiteral("movies"));

    m_list.AddFolder(nullptr);

    ASSERT_EQ(m_list.count(), 3);
    // Compared by path because the index may move: "a.swf" and "b.swf" both sort before "c.swf".
    // AddFile on its own would select the movie it adds, so AddFolder has to keep the earlier
    // selection.
    EXPECT_EQ(m_list.SelectedPath(), QStringLiteral("/old/c.swf"));
}

TEST_F(MovieListTest, CancelledBrowserChangesNothing)
{
    loadLines({"/a.swf"});
    // Loading selected the first entry; clearing that shows that a cancelled browser does not
    // select it again.
    m_list.select(-1);
    // An empty answer stands for a cancelled dialog.
    m_browser.answer.clear();
    m_list.AddFolder(nullptr);
    EXPECT_EQ(m_list.paths(), QStringList{"/a.swf"});
    EXPECT_EQ(m_list.selectedIndex(), -1);
}

TEST_F(MovieListTest, InsertPositionIsCaseSensitiveLocaleOrder)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A separate list is needed because the fixture's own was built before the default locale
    // changed. The default is restored before the first insert, so the list has to keep the locale
    // it met at construction.
    MovieList list(m_browser, m_shell, m_mounts);
    QLocale::setDefault(saved);

    list.AddFile(QStringLiteral("/m/b.swf"));
    list.AddFile(QStringLiteral("/m/B.swf"));
    list.AddFile(QStringLiteral("/m/a.swf"));
    list.AddFile(QStringLiteral("/m/\u00e4.swf"));
    // Locale order puts lower case first and the umlaut beside its letter,
    // unlike the code-point order "B" < "a" < "b" < "ä".
    EXPECT_EQ(list.names(),
              QStringList({"a.swf", QStringLiteral(u"\u00e4.swf"), "b.swf", "B.swf"}));
    // In a, ä, b, B the equal "b.swf" at 2 is passed over and "B.swf" at 3 is the first greater
    // name. Nothing is greater than "c.swf", and -1 then means append.
    EXPECT_EQ(list.InsertPositionOf(QStringLiteral("b.swf")), 3);
    EXPECT_EQ(list.InsertPositionOf(QStringLiteral("c.swf")), -1);
}

} // namespace
