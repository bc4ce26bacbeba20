// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/FolderScan.h"
#include "platform/fake/FakeFolderBrowser.h"
#include "platform/fake/FakeShell.h"
#include "shared/MovieList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

class FolderScanTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString& relative = QString()) const
    {
        return relative.isEmpty() ? m_dir.path() : m_dir.filePath(relative);
    }

    void touch(const QString& relative)
    {
        const QString full = path(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(full).path()));
        QFile file(full);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    void mkdir(const QString& relative) { ASSERT_TRUE(QDir().mkpath(path(relative))); }

    void symlink(const QString& target, const QString& relative)
    {
        ASSERT_TRUE(QFile::link(target, path(relative)));
    }

    QTemporaryDir m_dir;
    FakeFolderBrowser m_browser;
    FakeShell m_shell;
    MovieList m_list{m_browser, m_shell};
};

TEST_F(FolderScanTest, FlatScanSortsIgnoringCaseAndSkipsSubfolders)
{
    touch(QStringLiteral("b.swf"));
    touch(QStringLiteral("C.SWF"));
    touch(QStringLiteral("A.swf"));
    touch(QStringLiteral(".hidden.swf"));
    touch(QStringLiteral("clip.swf.bak"));
    touch(QStringLiteral("notes.txt"));
    touch(QStringLiteral("sub/deep.swf"));
    mkdir(QStringLiteral("folder.swf"));

    const QStringList names = ScanFolderFlat(path(), false);
    EXPECT_EQ(names, QStringList({".hidden.swf", "A.swf", "b.swf", "C.SWF"}));

    const QStringList full = ScanFolderFlat(path(), true);
    QStringList expected;
    for (const QString& name : names)
        expected.append(path() + QLatin1Char('/') + name);
    EXPECT_EQ(full, expected);
}

TEST_F(FolderScanTest, FlatScanJoinsATrailingSlashOnce)
{
    touch(QStringLiteral("a.swf"));
    EXPECT_EQ(ScanFolderFlat(path() + QLatin1Char('/'), true), QStringList{path("a.swf")});
}

TEST_F(FolderScanTest, FlatScanOfMissingOrEmptyFolderIsEmpty)
{
    EXPECT_TRUE(ScanFolderFlat(path(QStringLiteral("missing")), true).isEmpty());
    // An empty path must not fall back to the working folder.
    touch(QStringLiteral("a.swf"));
    const QString saved = QDir::currentPath();
    QDir::setCurrent(path());
    EXPECT_TRUE(ScanFolderFlat(QString(), false).isEmpty());
    QDir::setCurrent(saved);
    // A file in place of the folder.
    EXPECT_TRUE(ScanFolderFlat(path(QStringLiteral("a.swf")), false).isEmpty());
}

TEST_F(FolderScanTest, TreeScanFindsHiddenAndNestedMoviesInNameOrder)
{
    touch(QStringLiteral("tree/c.swf"));
    touch(QStringLiteral("tree/.hidden/b.SWF"));
    touch(QStringLiteral("tree/x/y/z/a.swf"));
    touch(QStringLiteral("tree/x/notes.txt"));
    mkdir(QStringLiteral("tree/d.swf"));

    ScanFolderTree(path(QStringLiteral("tree")), m_list);

    EXPECT_EQ(m_list.paths(), QStringList({path("tree/x/y/z/a.swf"), path("tree/.hidden/b.SWF"),
                                           path("tree/c.swf")}));
    EXPECT_EQ(m_list.names(), QStringList({"a.swf", "b.SWF", "c.swf"}));
    EXPECT_EQ(m_list.selectedIndex(), -1);
}

TEST_F(FolderScanTest, TreeScanOffersSubfolderMoviesBeforeTheirParents)
{
    // Equal names keep the order in which the scan offers them.
    touch(QStringLiteral("tree/clip.swf"));
    touch(QStringLiteral("tree/sub/clip.swf"));
    ScanFolderTree(path(QStringLiteral("tree")), m_list);
    EXPECT_EQ(m_list.paths(), QStringList({path("tree/sub/clip.swf"), path("tree/clip.swf")}));
}

TEST_F(FolderScanTest, ScanningTwiceAddsNothing)
{
    touch(QStringLiteral("tree/a.swf"));
    touch(QStringLiteral("tree/s/b.swf"));
    ScanFolderTree(path(QStringLiteral("tree")), m_list);
    const QStringList once = m_list.paths();
    ScanFolderTree(path(QStringLiteral("tree")), m_list);
    EXPECT_EQ(m_list.paths(), once);
    EXPECT_EQ(once.size(), 2);
}

TEST_F(FolderScanTest, SymlinkLoopsEndAndLinkedFoldersAreFollowed)
{
    touch(QStringLiteral("tree/a.swf"));
    touch(QStringLiteral("tree/sub/b.swf"));
    touch(QStringLiteral("elsewhere/c.swf"));
    symlink(path(QStringLiteral("tree")), QStringLiteral("tree/sub/up")); // loop to the root
    symlink(QStringLiteral("."), QStringLiteral("tree/sub/self"));        // loop to itself
    symlink(path(QStringLiteral("elsewhere")), QStringLiteral("tree/linked"));
    symlink(path(QStringLiteral("nowhere")), QStringLiteral("tree/broken.swf"));

    ScanFolderTree(path(QStringLiteral("tree")), m_list);

    EXPECT_EQ(m_list.paths(),
              QStringList({path("tree/a.swf"), path("tree/sub/b.swf"), path("tree/linked/c.swf")}));
}

TEST_F(FolderScanTest, TreeScanJoinsATrailingSlashOnce)
{
    touch(QStringLiteral("tree/a.swf"));
    m_list.AddFolderPath(path(QStringLiteral("tree/")));
    EXPECT_EQ(m_list.paths(), QStringList{path("tree/a.swf")});
    EXPECT_EQ(m_list.selectedIndex(), 0);
}

TEST_F(FolderScanTest, FileNamesWithLineBreaksAreLeftOut)
{
    touch(QStringLiteral("tree/a\nb.swf"));
    touch(QStringLiteral("tree/bad\rfolder/c.swf"));
    touch(QStringLiteral("tree/ok.swf"));
    ScanFolderTree(path(QStringLiteral("tree")), m_list);
    EXPECT_EQ(m_list.paths(), QStringList{path("tree/ok.swf")});
    EXPECT_EQ(ScanFolderFlat(path(QStringLiteral("tree")), false), QStringList{"ok.swf"});
}

// Runs `scan` in a child process that cannot override file permissions, so an
// unreadable folder is really unreadable even when the tests run as root.
QStringList scanWithoutPrivileges(const std::function<QStringList()>& scan)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {QStringLiteral("<pipe failed>")};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        const QByteArray out = scan().join(QLatin1Char('\n')).toUtf8();
        const ssize_t written = write(fds[1], out.constData(), static_cast<size_t>(out.size()));
        _exit(written == out.size() ? 0 : 3);
    }
    close(fds[1]);
    QByteArray out;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, n);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {QStringLiteral("<child failed>")};
    return out.isEmpty() ? QStringList{} : QString::fromUtf8(out).split(QLatin1Char('\n'));
}

TEST_F(FolderScanTest, UnreadableFolderContributesNothing)
{
    touch(QStringLiteral("tree/a.swf"));
    touch(QStringLiteral("tree/locked/b.swf"));
    touch(QStringLiteral("tree/z/c.swf"));
    // The child may run as another user: let it into the test folder.
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                      QFileDevice::ExeOther);
    ASSERT_TRUE(QFile::setPermissions(path(QStringLiteral("tree/locked")), {}));

    const QString tree = path(QStringLiteral("tree"));
    const QStringList scanned = scanWithoutPrivileges([&] {
        ScanFolderTree(tree, m_list);
        return m_list.paths();
    });
    EXPECT_EQ(scanned, QStringList({path("tree/a.swf"), path("tree/z/c.swf")}));

    EXPECT_EQ(scanWithoutPrivileges(
                  [&] { return ScanFolderFlat(path(QStringLiteral("tree/locked")), false); }),
              QStringList{});

    QFile::setPermissions(path(QStringLiteral("tree/locked")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace
