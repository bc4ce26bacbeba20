// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/DataFolder.h"
#include "support/CaseName.h"
#include "support/EnvScope.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Checks where the user's data folder lies and how it comes into being. The location cases set
// HOME and XDG_DATA_HOME before asking for the folder, then compare the paths built from it. The
// creation cases work in a temporary folder and read permission bits back from the disk, where a
// mode of 0 means the path could not be examined.
unsigned modeOf(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

struct WhereCase
{
    const char* what;
    // No value removes the variable, while an empty array sets it to empty text. Both must lead to
    // the folder under HOME.
    std::optional<QByteArray> dataHome;
    const char* expected; // "<home>" stands for $HOME
};

void PrintTo(const WhereCase& c, std::ostream* os)
{
    *os << c.what;
}

class DataFolderWhere : public ::testing::TestWithParam<WhereCase>
{
};

TEST_P(DataFolderWhere, followsTheXdgDataHome)
{
    const WhereCase& c = GetParam();
    // Both variables have to be in place before forUser() is called, and they stay so until the
    // test ends.
    const EnvScope home("HOME", QByteArray("/home/ann"));
    const EnvScope dataHome("XDG_DATA_HOME", c.dataHome);
    const DataFolder data = DataFolder::forUser();
    EXPECT_EQ(data.path(), QString::fromUtf8(c.expected));
    // path() ends in a slash, so names are appended to it directly.
    EXPECT_EQ(data.movieListFile(), data.path() + QStringLiteral("ScreenSaver.lit"));
    EXPECT_EQ(data.taskFile(), data.path() + QStringLiteral("Tasks.lit"));
    EXPECT_EQ(data.charactersFolder(), data.path() + QStringLiteral("Lumets"));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DataFolderWhere,
    ::testing::Values(WhereCase{"set", QByteArray("/data/ann"), "/data/ann/Lumet/"},
                      WhereCase{"unset", std::nullopt, "/home/ann/.local/share/Lumet/"},
                      WhereCase{"empty", QByteArray(), "/home/ann/.local/share/Lumet/"},
                      // A relative value is invalid: it would depend on the working folder.
                      WhereCase{"relative", QByteArray("data"), "/home/ann/.local/share/Lumet/"}),
    caseName<WhereCase>);

TEST(DataFolder, isMadeOnFirstNeedPrivateToTheUserWithItsParents)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Neither "share" nor "Lumet" exists yet, so making the characters folder has to create three
    // levels, each with mode 0700.
    const DataFolder data(dir.filePath(QStringLiteral("share/Lumet")));
    EXPECT_FALSE(QDir(data.path()).exists()) << "not made before it is needed";

    ASSERT_TRUE(data.makeCharactersFolder());
    for (const QString& folder :
         {dir.filePath(QStringLiteral("share")), data.path(), data.charactersFolder()})
        EXPECT_EQ(modeOf(folder), 0700u) << folder.toStdString();
    EXPECT_TRUE(data.make()) << "an existing folder is fine";
}

TEST(DataFolder, anExistingFolderKeepsItsModeAndABlockedOneIsNotMade)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString own = dir.filePath(QStringLiteral("Lumet"));
    ASSERT_TRUE(QDir().mkdir(own));
    // The mode is set with chmod because the one mkdir gives depends on the process's umask.
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0750), 0);
    EXPECT_TRUE(DataFolder(own).make());
    EXPECT_EQ(modeOf(own), 0750u) << "the user's own choice stays";

    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The parent is a plain file, so creating a folder below it fails even for root.
    EXPECT_FALSE(DataFolder(dir.filePath(QStringLiteral("file/Lumet"))).make());
}

} // namespace
