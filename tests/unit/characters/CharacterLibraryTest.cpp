// SPDX-License-Identifier: GPL-3.0-or-later
#include "lumet/characters/CharacterLibrary.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace CharacterLibrary;

// Checks how a character library is read from a user folder and a program folder, and how the next
// character is chosen from it. ChooseTest builds both folders in a temporary directory, and its
// helpers make a Library from them and pass the stored path, the mode and a seeded generator to
// choose(). Tests add files with touch() and then make a new Library. The remaining tests cover
// loading, name lookup and menu captions without that fixture.
bool touch(const QString& path)
{
    QFile file(path);
    // The file stays empty, which is enough because these tests deal in names and paths only;
    // QFile closes it on destruction.
    return file.open(QIODevice::WriteOnly);
}

// A program library "app/Lumets" holding a.swf, b.swf and c.swf (written in
// another order than the name order), an empty user library "data/Lumets",
// and a file of the same name as one of them outside both.
class ChooseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.filePath(QStringLiteral("app/Lumets"));
        m_userFolder = m_dir.filePath(QStringLiteral("data/Lumets"));
        ASSERT_TRUE(QDir().mkpath(m_folder));
        ASSERT_TRUE(QDir().mkpath(m_userFolder));
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("elsewhere"))));
        for (const char* name : {"c.swf", "a.swf", "b.swf"})
            ASSERT_TRUE(touch(m_folder + QLatin1Char('/') + QLatin1String(name)));
        ASSERT_TRUE(touch(m_dir.filePath(QStringLiteral("elsewhere/b.swf"))));
        // Checks the name order once for the whole fixture and stops a test early when its
        // starting point is wrong, since later rows count on a, b, c.
        ASSERT_EQ(library().names(), (QStringList{QStringLiteral("a.swf"), QStringLiteral("b.swf"),
                                                  QStringLiteral("c.swf")}));
    }

    // The user folder comes first. A new Library is made on each call, so files added after SetUp
    // are seen by the next one.
    Library library() const { return Library(m_userFolder, m_folder); }
    QString inLibrary(const QString& name) const { return m_folder + QLatin1Char('/') + name; }
    QString choose(int mode, const QString& stored)
    {
        return library().choose(mode, stored, m_random);
    }

    QTemporaryDir m_dir;
    QString m_folder;
    QString m_userFolder;
    // The fixed seed makes the random tests draw the same files on every run.
    QRandomGenerator m_random{42};
};

struct ChooseCase
{
    const char* name;
    int mode;
    const char* stored; // "<lib>/" and "<dir>/" stand for the library and the test folder
    const char* expected;
};

void PrintTo(const ChooseCase& c, std::ostream* os)
{
    *os << c.name;
}

class ChooseRows : public ChooseTest, public ::testing::WithParamInterface<ChooseCase>
{
protected:
    // The table is built before the temporary folder exists, so its rows carry placeholders that
    // are filled in here.
    QString expand(const char* text) const
    {
        QString s = QString::fromUtf8(text);
        s.replace(QStringLiteral("<lib>/"), m_folder + QLatin1Char('/'));
        s.replace(QStringLiteral("<dir>/"), m_dir.path() + QLatin1Char('/'));
        return s;
    }
};

TEST_P(ChooseRows, picksTheExpectedFile)
{
    const ChooseCase& c = GetParam();
    EXPECT_EQ(choose(c.mode, expand(c.stored)), expand(c.expected));
}

// SetUp makes no default.swf, so the rows that expect it show that the fallback is a path returned
// whether or not the file is there.
INSTANTIATE_TEST_SUITE_P(
    Rows, ChooseRows,
    ::testing::Values(
        // In order: the file after the stored one, after the last the first.
        ChooseCase{"orderNext", 1, "<lib>/b.swf", "<lib>/c.swf"},
        ChooseCase{"orderWrapsAround", 1, "<lib>/c.swf", "<lib>/a.swf"},
        ChooseCase{"orderIgnoresLetterCase", 1, "<lib>/B.SWF", "<lib>/c.swf"},
        ChooseCase{"orderTakesOnlyTheName", 1, "<dir>/elsewhere/b.swf", "<lib>/c.swf"},
        ChooseCase{"orderUnknownName", 1, "<lib>/zzz.swf", "<lib>/default.swf"},
        ChooseCase{"orderNothingStored", 1, "", "<lib>/default.swf"},
        // Assigned: the stored file itself while it exists.
        ChooseCase{"assignedLibraryFile", 3, "<lib>/b.swf", "<lib>/b.swf"},
        ChooseCase{"assignedOutsideFile", 3, "<dir>/elsewhere/b.swf", "<dir>/elsewhere/b.swf"},
        ChooseCase{"assignedMissingFile", 3, "<lib>/gone.swf", "<lib>/default.swf"},
        ChooseCase{"assignedFolderIsNoFile", 3, "<dir>/elsewhere", "<lib>/default.swf"},
        ChooseCase{"assignedNothingStored", 3, "", "<lib>/default.swf"},
        // Any other mode is the assigned one.
        ChooseCase{"modeZero", 0, "<dir>/elsewhere/b.swf", "<dir>/elsewhere/b.swf"},
        ChooseCase{"modeNegative", -1, "<lib>/a.swf", "<lib>/a.swf"},
        ChooseCase{"modeTooLarge", 4, "<lib>/gone.swf", "<lib>/default.swf"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChooseTest, emptyOrMissingLibraryFallsBackToTheDefaultInEveryMode)
{
    // Neither folder exists. The second argument is the program's folder, which is why the default
    // is expected under "gone".
    const Library empty(m_dir.filePath(QStringLiteral("none")),
                        m_dir.filePath(QStringLiteral("gone")));
    // Mode 2 is the delicate one, as there is no file to draw from and the draw must give way to
    // the default.
    for (int mode : {1, 2, 3})
        EXPECT_EQ(empty.choose(mode, inLibrary(QStringLiteral("gone.swf")), m_random),
                  m_dir.filePath(QStringLiteral("gone/default.swf")))
            << mode;
}

TEST_F(ChooseTest, randomDrawsEveryLibraryFileFromTheGivenGenerator)
{
    ASSERT_TRUE(touch(m_userFolder + QStringLiteral("/mine.swf")));
    const Library both = library();
    QSet<QString> drawn;
    // With four files the chance of missing one in 200 fair draws is about 4 * 0.75^200, far below
    // one in a trillion.
    for (int i = 0; i < 200; ++i) {
        const QString path = both.choose(2, QString(), m_random);
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
        drawn.insert(path);
    }
    EXPECT_EQ(drawn.size(), 4) << "the user's own file is drawn too";

    // The same seed gives the same draws: the choice comes from the
    // generator, nothing else.
    QRandomGenerator first(7), second(7);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(both.choose(2, QString(), first), both.choose(2, QString(), second));
}

TEST_F(ChooseTest, randomWithOneFileTakesIt)
{
    const QString only = m_dir.filePath(QStringLiteral("only"));
    ASSERT_TRUE(QDir().mkpath(only));
    ASSERT_TRUE(touch(only + QStringLiteral("/b.swf")));
    // The missing user folder counts as empty, which leaves a single candidate whatever the
    // generator gives.
    EXPECT_EQ(Library(m_dir.filePath(QStringLiteral("none")), only).choose(2, QString(), m_random),
              only + QStringLiteral("/b.swf"));
}

// The user's own characters and the program's, seen as one library.
TEST_F(ChooseTest, theUsersFilesJoinTheProgramsInNameOrderAndWinOnTheSameName)
{
    // notes.txt and, further down, the directory folder.swf must both be left out. Of the eight
    // movies in the two folders, b.swf and default.swf occur twice, so six rows remain.
    for (const char* name : {"C.swf", "b.swf", "Aa.swf", "default.swf", "notes.txt"})
        ASSERT_TRUE(touch(m_userFolder + QLatin1Char('/') + QLatin1String(name)));
    ASSERT_TRUE(touch(m_folder + QStringLiteral("/default.swf")));
    ASSERT_TRUE(QDir().mkpath(m_userFolder + QStringLiteral("/folder.swf")));

    const QString user = m_userFolder + QLatin1Char('/');
    const QString program = m_folder + QLatin1Char('/');
    // The order ignores letter case: by plain character codes Aa.swf and C.swf would come before
    // a.swf.
    const QList<Character> expected = {
        {QStringLiteral("a.swf"), program + QStringLiteral("a.swf")},
        {QStringLiteral("Aa.swf"), user + QStringLiteral("Aa.swf")},
        // The same name is the user's file; names that differ in letter case
        // are two files here, the user's first.
        {QStringLiteral("b.swf"), user + QStringLiteral("b.swf")},
        {QStringLiteral("C.swf"), user + QStringLiteral("C.swf")},
        {QStringLiteral("c.swf"), program + QStringLiteral("c.swf")},
        {QStringLiteral("default.swf"), user + QStringLiteral("default.swf")},
    };
    const Library merged = library();
    // Asserted, because the loop indexes both lists by the expected size.
    ASSERT_EQ(merged.characters().size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(merged.characters()[i].name, expected[i].name) << i;
        EXPECT_EQ(merged.characters()[i].path, expected[i].path) << i;
    }
    // The fall-back and the next one in order are the user's files too.
    EXPECT_EQ(merged.defaultPath(), user + QStringLiteral("default.swf"));
    EXPECT_EQ(merged.choose(PlayInOrder, program + QStringLiteral("a.swf"), m_random),
              user + QStringLiteral("Aa.swf"));
    // The program's b.swf is hidden by the user's, yet its name is still found at index 2, so the
    // next is index 3, the user's C.swf.
    EXPECT_EQ(merged.choose(PlayInOrder, program + QStringLiteral("b.swf"), m_random),
              user + QStringLiteral("C.swf"));
}

TEST(CharacterLibraryLoad, readsTheDataFoldersAndTheProgramFoldersLumets)
{
    QTemporaryDir dir;
    // Both folders are passed with a trailing slash, while userFolder() is expected back without
    // one.
    const QString programDir = dir.filePath(QStringLiteral("app")) + QLatin1Char('/');
    const QString dataDir = dir.filePath(QStringLiteral("data/Lumet")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(programDir + QStringLiteral("Lumets")));
    ASSERT_TRUE(QDir().mkpath(dataDir + QStringLiteral("Lumets")));
    ASSERT_TRUE(touch(programDir + QStringLiteral("Lumets/shipped.swf")));
    ASSERT_TRUE(touch(dataDir + QStringLiteral("Lumets/mine.swf")));

    const Library library = Load(programDir, dataDir);
    EXPECT_EQ(library.names(),
              (QStringList{QStringLiteral("mine.swf"), QStringLiteral("shipped.swf")}));
    EXPECT_EQ(library.userFolder(), dataDir + QStringLiteral("Lumets"));
    // The first entry by name comes from the data folder, so this also shows that each path keeps
    // the folder it was found in.
    EXPECT_EQ(library.characters().first().path, dataDir + QStringLiteral("Lumets/mine.swf"));
}

TEST(CharacterNames, exactNameWinsOverOneThatDiffersInCaseOnly)
{
    const QStringList names{QStringLiteral("B.swf"), QStringLiteral("b.swf"),
                            QStringLiteral("c.swf")};
    // "B.swf" at 0 would match too if case were ignored from the start, so an exact match has to
    // be tried over the whole list first. "C.SWF" has no exact match and falls to 2.
    EXPECT_EQ(IndexOfName(names, QStringLiteral("b.swf")), 1);
    EXPECT_EQ(IndexOfName(names, QStringLiteral("B.swf")), 0);
    EXPECT_EQ(IndexOfName(names, QStringLiteral("C.SWF")), 2);
    EXPECT_EQ(IndexOfName(names, QStringLiteral("d.swf")), -1);
    EXPECT_EQ(IndexOfName(names, QString()), -1);
}

TEST_F(ChooseTest, currentIndexOnlyForAFileOfEitherLibraryFolder)
{
    ASSERT_TRUE(touch(m_userFolder + QStringLiteral("/b.swf")));
    ASSERT_TRUE(touch(m_userFolder + QStringLiteral("/d.swf")));
    // a.swf, b.swf (the user's), c.swf, d.swf (the user's)
    const Library merged = library();
    // A file counts when its folder is one of the two and its name is in the merged list, case
    // aside. The program's b.swf gives 1 although the user's file holds that place. The rows with
    // "X" and "sub" show that a path merely beginning with the folder's path is not enough.
    const struct
    {
        const char* lumetFile; // "<p>/" the program's library, "<u>/" the user's
        qsizetype index;
    } rows[] = {
        {"<u>/b.swf", 1},
        {"<p>/a.swf", 0},
        {"<u>/d.swf", 3},
        {"<p>/B.SWF", 1},
        {"<p>/b.swf", 1},
        {"<u>/A.swf", 0},
        {"<d>/elsewhere/b.swf", -1},
        {"<p>X/b.swf", -1},
        {"<p>/sub/b.swf", -1},
        {"<p>/e.swf", -1},
        {"", -1},
    };
    for (const auto& row : rows) {
        QString file = QString::fromUtf8(row.lumetFile);
        // The placeholder has no slash here, so that "<p>X" can name a sibling folder whose path
        // begins like the library's.
        file.replace(QStringLiteral("<p>"), m_folder);
        file.replace(QStringLiteral("<u>"), m_userFolder);
        file.replace(QStringLiteral("<d>"), m_dir.path());
        EXPECT_EQ(merged.currentIndex(file), row.index) << row.lumetFile;
    }
}

TEST(CharacterNames, menuCaptionShowsAmpersandsAsTheyAre)
{
    // Qt takes a single ampersand in an action's text as the mark of a shortcut key and shows a
    // doubled one as a plain character.
    EXPECT_EQ(MenuCaption(QStringLiteral("R&D.swf")), QStringLiteral("R&&D.swf"));
    EXPECT_EQ(MenuCaption(QStringLiteral("plain.swf")), QStringLiteral("plain.swf"));
}

} // namespace
