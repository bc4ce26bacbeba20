// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/FolderScan.h"
#include "platform/fake/FakeFolderBrowser.h"
#include "platform/fake/FakeMountTable.h"
#include "platform/fake/FakeShell.h"
#include "platform/x11/ProcMountTable.h"
#include "shared/MovieList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/CaseName.h"

#include <sched.h>
#include <sys/mount.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Exercises the flat and recursive folder scans and MovieList's folder adding on real files in a
// temporary folder, and ProcMountTable's reading of a mount table. The fixture's helpers build
// files, folders and links under one root; a test then scans it and compares the result in exact
// order. Where a test needs lowered rights or private mounts, the scan runs in a forked child and
// its paths come back through a pipe, because such changes would otherwise stay in force for the
// tests that follow. Folders made unreadable get their permissions back at the end, so that the
// temporary folder can be removed.
class FolderScanTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no test works in an invalid
    // temporary folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // An empty argument gives the root without a trailing slash; callers that append their own "/"
    // depend on that.
    QString path(const QString& relative = QString()) const
    {
        return relative.isEmpty() ? m_dir.path() : m_dir.filePath(relative);
    }

    void touch(const QString& relative)
    {
        const QString full = path(relative);
        // Creates missing parents and also succeeds when they exist, so tests can name files in
        // any order: "view/deep/c.swf" makes both view and deep.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(full).path()));
        QFile file(full);
        // The file is created empty, so the scans have to recognise a movie by its name and not by
        // its content.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    void mkdir(const QString& relative) { ASSERT_TRUE(QDir().mkpath(path(relative))); }

    // The target is stored in the link as given. A relative one such as "." is therefore resolved
    // from the link's own folder, and a target that does not exist is allowed.
    void symlink(const QString& target, const QString& relative)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path(relative)).path()));
        ASSERT_TRUE(QFile::link(target, path(relative)));
    }

    QTemporaryDir m_dir;
    FakeFolderBrowser m_browser;
    FakeShell m_shell;
    FakeMountTable m_mounts;
    // Built from the three fakes above, so it must stay below them: members are constructed in
    // order of declaration and destroyed in reverse.
    MovieList m_list{m_browser, m_shell, m_mounts};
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
    // A folder with a movie's suffix must not be listed, so the name alone is not enough.
    mkdir(QStringLiteral("folder.swf"));

    const QStringList names = ScanFolderFlat(path(), false);
    // Plain byte order would put C.SWF before b.swf. The hidden file counts as a movie, while
    // "clip.swf.bak" fails because the suffix has to end the name.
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
    // Simply adding "/" and the name to this folder would give two slashes before a.swf.
    EXPECT_EQ(ScanFolderFlat(path() + QLatin1Char('/'), true), QStringList{path("a.swf")});
}

TEST_F(FolderScanTest, FlatScanOfMissingOrEmptyFolderIsEmpty)
{
    EXPECT_TRUE(ScanFolderFlat(path(QStringLiteral("missing")), true).isEmpty());
    // An empty path must not fall back to the working folder.
    touch(QStringLiteral("a.swf"));
    // The working folder is switched to one that holds a movie, so a scan that fell back to it
    // would return a.swf. The setting belongs to the whole process and is put back right after;
    // the check between is an EXPECT, which lets the restoring line run even when it fails.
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

    ScanFolderTree(path(QStringLiteral("tree")), m_list, m_mounts);

    // The order follows the file name and not the path: a.swf comes first although it lies three
    // folders down. The folder tree/d.swf is left out.
    EXPECT_EQ(m_list.paths(), QStringList({path("tree/x/y/z/a.swf"), path("tree/.hidden/b.SWF"),
                                           path("tree/c.swf")}));
    EXPECT_EQ(m_list.names(), QStringList({"a.swf", "b.SWF", "c.swf"}));
    // Scanning straight into the list selects nothing, whereas AddFolderPath on an empty list is
    // expected to select the first movie.
    EXPECT_EQ(m_list.selectedIndex(), -1);
}

TEST_F(FolderScanTest, TreeScanOffersSubfolderMoviesBeforeTheirParents)
{
    // Equal names keep the order in which the scan offers them.
    touch(QStringLiteral("tree/clip.swf"));
    // Created after its namesake in the parent folder yet expected before it, so the order of
    // creation does not decide.
    touch(QStringLiteral("tree/sub/clip.swf"));
    ScanFolderTree(path(QStringLiteral("tree")), m_list, m_mounts);
    EXPECT_EQ(m_list.paths(), QStringList({path("tree/sub/clip.swf"), path("tree/clip.swf")}));
}

TEST_F(FolderScanTest, ScanningTwiceAddsNothing)
{
    touch(QStringLiteral("tree/a.swf"));
    touch(QStringLiteral("tree/s/b.swf"));
    ScanFolderTree(path(QStringLiteral("tree")), m_list, m_mounts);
    const QStringList once = m_list.paths();
    // Offers the same paths again; those the list already holds must be dropped.
    ScanFolderTree(path(QStringLiteral("tree")), m_list, m_mounts);
    EXPECT_EQ(m_list.paths(), once);
    // Without this the test would also pass if both scans found nothing.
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
    // A dangling link has a movie's name but no file behind it, so it must not be listed.
    symlink(path(QStringLiteral("nowhere")), QStringLiteral("tree/broken.swf"));

    ScanFolderTree(path(QStringLiteral("tree")), m_list, m_mounts);

    // Neither loop adds entries such as tree/sub/up/a.swf. The movie outside the tree has no real
    // place inside it, so it is listed by way of the link, as tree/linked/c.swf.
    EXPECT_EQ(m_list.paths(),
              QStringList({path("tree/a.swf"), path("tree/sub/b.swf"), path("tree/linked/c.swf")}));
}

TEST_F(FolderScanTest, TreeScanJoinsATrailingSlashOnce)
{
    touch(QStringLiteral("tree/a.swf"));
    // Goes through the list's own entry point instead of ScanFolderTree, so the joining of the
    // slash and the selection are checked together.
    m_list.AddFolderPath(path(QStringLiteral("tree/")));
    EXPECT_EQ(m_list.paths(), QStringList{path("tree/a.swf")});
    EXPECT_EQ(m_list.selectedIndex(), 0);
}

TEST_F(FolderScanTest, FileNamesWithLineBreaksAreLeftOut)
{
    touch(QStringLiteral("tree/a\nb.swf"));
    // Here the break is in the folder's name, so the whole path has to be checked and not just the
    // movie's own name.
    touch(QStringLiteral("tree/bad\rfolder/c.swf"));
    touch(QStringLiteral("tree/ok.swf"));
    ScanFolderTree(path(QStringLiteral("tree")), m_list, m_mounts);
    EXPECT_EQ(m_list.paths(), QStringList{path("tree/ok.swf")});
    EXPECT_EQ(ScanFolderFlat(path(QStringLiteral("tree")), false), QStringList{"ok.swf"});
}

// Exit code of a child whose set-up the system refused.
constexpr int kChildCannotSetUp = 2;

// Runs `scan` in a child process after `setUp` (false: the child cannot be
// set up) and returns what it scanned.
QStringList scanInChild(const std::function<bool()>& setUp,
                        const std::function<QStringList()>& scan)
{
    // The pipe must exist before the fork so that both processes inherit it; each then closes the
    // end it does not use.
    int fds[2];
    if (pipe(fds) != 0)
        return {QStringLiteral("<pipe failed>")};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        // Runs in the child alone, so changed user ids, mounts or root folder end with that
        // process.
        if (!setUp())
            _exit(kChildCannotSetUp);
        // One path per line is unambiguous because the scans leave out paths with line breaks.
        const QByteArray out = scan().join(QLatin1Char('\n')).toUtf8();
        const ssize_t written = write(fds[1], out.constData(), static_cast<size_t>(out.size()));
        // Leaves without running destructors or exit handlers; otherwise the child's copy of the
        // fixture would delete the temporary folder while the parent still uses it. An incomplete
        // write ends with 3, which the parent tells apart from a refused set-up.
        _exit(written == out.size() ? 0 : 3);
    }
    // While the parent held this end open, the read loop below would never see the end of the data
    // and would hang.
    close(fds[1]);
    QByteArray out;
    char buffer[4096];
    ssize_t n;
    // Reading comes before waiting: a child with more output than the pipe can hold would block in
    // write while the parent waited for it to exit.
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, n);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kChildCannotSetUp)
        return {QStringLiteral("<child not set up>")};
    // Covers a child killed by a signal as well as one with another exit code; the code has a
    // meaning only when WIFEXITED holds.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {QStringLiteral("<child failed>")};
    // Splitting an empty text would give a list with one empty string, which is not equal to an
    // empty list.
    return out.isEmpty() ? QStringList{} : QString::fromUtf8(out).split(QLatin1Char('\n'));
}

// Runs `scan` in a child process that cannot override file permissions, so an
// unreadable folder is really unreadable even when the tests run as root.
QStringList scanWithoutPrivileges(const std::function<QStringList()>& scan)
{
    // An ordinary user needs no change. For root the group has to be given up first, because after
    // setuid the process would no longer be allowed to call setgid.
    return scanInChild([] { return geteuid() != 0 || (setgid(65534) == 0 && setuid(65534) == 0); },
                       scan);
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
    // With no permission bits left, the folder can be neither listed nor entered.
    ASSERT_TRUE(QFile::setPermissions(path(QStringLiteral("tree/locked")), {}));

    const QString tree = path(QStringLiteral("tree"));
    const QStringList scanned = scanWithoutPrivileges([&] {
        // Fills the child's copy of m_list; the parent's list stays empty, which is why the paths
        // are returned through the pipe.
        ScanFolderTree(tree, m_list, m_mounts);
        return m_list.paths();
    });
    // The scan passes over the locked folder and still goes on to its sibling z.
    EXPECT_EQ(scanned, QStringList({path("tree/a.swf"), path("tree/z/c.swf")}));

    // An empty result also shows that the child ran properly, since a failed one returns a marker
    // text.
    EXPECT_EQ(scanWithoutPrivileges(
                  [&] { return ScanFolderFlat(path(QStringLiteral("tree/locked")), false); }),
              QStringList{});

    QFile::setPermissions(path(QStringLiteral("tree/locked")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Links in the tree: each movie is listed once, by its real place in the tree
// when it has one there, and links that lead out of the tree are followed.
struct LinkCase
{
    const char* what;
    QStringList files;
    QList<QPair<QString, QString>> links; // link -> target, relative to the test folder
    QStringList expected;                 // relative to the test folder, in list order
};

void PrintTo(const LinkCase& c, std::ostream* os)
{
    *os << c.what;
}

// FolderScanTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class TreeLinks : public FolderScanTest, public ::testing::WithParamInterface<LinkCase>
{
};

TEST_P(TreeLinks, ListEachMovieOnce)
{
    const LinkCase& c = GetParam();
    for (const QString& file : c.files)
        touch(file);
    // The pair holds the link first, while symlink takes the target first. Passing the target
    // through path() makes it absolute, so it does not depend on the link's folder.
    for (const auto& [link, target] : c.links)
        symlink(path(target), link);

    ScanFolderTree(path(QStringLiteral("tree")), m_list, m_mounts);

    QStringList expected;
    for (const QString& relative : c.expected)
        expected.append(path(relative));
    EXPECT_EQ(m_list.paths(), expected);
}

// In the first row x.swf can be reached as tree/q/m1/x.swf and as tree/p/l1/x.swf, and its real
// place wins. In the third, data.bin is no movie by name, so the link's name is listed. In the
// last, one outside file has two links and the one offered first stays.
INSTANTIATE_TEST_SUITE_P(Rows, TreeLinks,
                         ::testing::Values(
                             // Whichever of p and q the folder lists first, one link is met before
                             // the folder it leads to.
                             LinkCase{"linksToSubfoldersOfTheTree",
                                      {"tree/q/m1/x.swf", "tree/p/m2/y.swf"},
                                      {{"tree/p/l1", "tree/q/m1"}, {"tree/q/l2", "tree/p/m2"}},
                                      {"tree/q/m1/x.swf", "tree/p/m2/y.swf"}},
                             LinkCase{"movieLinkedToAMovieOfTheTree",
                                      {"tree/clip.swf"},
                                      {{"tree/sub/best.swf", "tree/clip.swf"}},
                                      {"tree/clip.swf"}},
                             LinkCase{"movieLinkedToAnotherName",
                                      {"tree/data.bin"},
                                      {{"tree/show.swf", "tree/data.bin"}},
                                      {"tree/show.swf"}},
                             // The subfolder's movies are offered first.
                             LinkCase{"movieLinkedTwiceToAFileOutside",
                                      {"elsewhere/clip.swf", "tree/x/notes.txt"},
                                      {{"tree/x/best.swf", "elsewhere/clip.swf"},
                                       {"tree/more.swf", "elsewhere/clip.swf"}},
                                      {"tree/x/best.swf"}}),
                         caseName<LinkCase>);

TEST_F(FolderScanTest, AFolderOnlyALinkReachesIsListedByItsRealPath)
{
    touch(QStringLiteral("tree/hidden/movies/x.swf"));
    symlink(path(QStringLiteral("tree/hidden/movies")), QStringLiteral("tree/m"));
    // Its parent can be passed through but not listed.
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                      QFileDevice::ExeOther);
    // Execute without read lets a known path through the folder be opened but hides its entries,
    // so the scan can meet "movies" just by following tree/m.
    ASSERT_TRUE(QFile::setPermissions(path(QStringLiteral("tree/hidden")),
                                      QFileDevice::ExeOwner | QFileDevice::ExeOther));
    const QString tree = path(QStringLiteral("tree"));
    // The expected path is the target's and not tree/m/x.swf, because the target lies inside the
    // tree; compare tree/linked/c.swf in the loop test, whose target lies outside.
    EXPECT_EQ(scanWithoutPrivileges([&] {
                  ScanFolderTree(tree, m_list, m_mounts);
                  return m_list.paths();
              }),
              QStringList{path("tree/hidden/movies/x.swf")});
    QFile::setPermissions(path(QStringLiteral("tree/hidden")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(FolderScanTest, PseudoFileSystemsAreNotEntered)
{
    touch(QStringLiteral("tree/a.swf"));
    touch(QStringLiteral("tree/kernel/b.swf"));
    touch(QStringLiteral("view/deep/c.swf"));
    touch(QStringLiteral("view/d.swf"));
    // Leads to a folder below the pseudo file system's root, so comparing the link's target with
    // the listed folders for equality would not be enough.
    symlink(path(QStringLiteral("view/deep")), QStringLiteral("tree/into-view"));
    m_mounts.pseudoFolders = {path(QStringLiteral("tree/kernel")), path(QStringLiteral("view"))};

    ScanFolderTree(path(QStringLiteral("tree")), m_list, m_mounts);
    EXPECT_EQ(m_list.paths(), QStringList{path("tree/a.swf")});
    // Nor is a tree that lies inside one.
    ScanFolderTree(path(QStringLiteral("view")), m_list, m_mounts);
    // Still just the movie from the first scan: neither view/d.swf nor view/deep/c.swf may be
    // added.
    EXPECT_EQ(m_list.paths(), QStringList{path("tree/a.swf")});
}

TEST(ProcMountTable, FindsThePseudoFileSystemsOfAMountTable)
{
    // In this format the fifth field is the mount point and the type follows the lone "-". The
    // optional fields before the dash, such as shared:1, may be absent, as in the cgroup2 row, so
    // the type has no fixed column.
    const QByteArray table = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                             "23 22 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
                             "24 22 0:22 / /sys rw,nosuid shared:7 - sysfs sysfs rw\n"
                             "25 24 0:23 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
                             "26 22 0:5 / /dev rw shared:2 - devtmpfs udev rw\n"
                             "27 26 0:24 / /dev/shm rw shared:4 - tmpfs tmpfs rw\n"
                             "28 22 0:25 / /mnt/my\\040movies rw - proc none rw\n"
                             "29 22 0:26 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw\n"
                             "garbage\n";
    // The result keeps the table's order. The ext4, tmpfs and FUSE rows are left out, even though
    // /dev/shm is mounted below /dev; the escape \040 becomes a space, and the malformed last row
    // is ignored.
    EXPECT_EQ(ProcMountTable::pseudoFolders(table),
              (QStringList{QStringLiteral("/proc"), QStringLiteral("/sys"),
                           QStringLiteral("/sys/fs/cgroup"), QStringLiteral("/dev"),
                           QStringLiteral("/mnt/my movies")}));
}

// Adding "/" on a real system: a private world holding real procfs and sysfs
// mounts becomes the root of a child process, which scans it with the real
// mount table. The child's working folder is a movie folder, so the kernel's
// views link to it from every process's entry.
TEST_F(FolderScanTest, AddingTheRootListsNothingUnderProcOrSys)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting procfs and sysfs needs root";
    touch(QStringLiteral("movies/a.swf"));
    touch(QStringLiteral("tree/own.swf"));
    // A mount point has to exist before something can be mounted on it.
    for (const char* folder : {"proc", "sys", "tree/proc"})
        mkdir(QString::fromLatin1(folder));
    // The absolute target is meant for the child, where the temporary folder has become "/"; there
    // the link loops back to its own folder.
    symlink(QStringLiteral("/movies"), QStringLiteral("movies/again"));
    const QByteArray world = QFile::encodeName(path());

    const auto enterWorld = [&] {
        const auto mountAt = [&](const char* type, const char* where) {
            return mount(type, (world + where).constData(), type, 0, nullptr) == 0;
        };
        // The order matters. A mount namespace of its own and private propagation come first, so
        // the mounts do not reach the host; the mounts use full host paths and so precede chroot;
        // chdir comes last because chroot does not move the working folder. The first refusal
        // stops the chain and makes the child report that it was not set up.
        return unshare(CLONE_NEWNS) == 0 &&
               mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               mountAt("proc", "/proc") && mountAt("sysfs", "/sys") &&
               mountAt("proc", "/tree/proc") && chroot(world.constData()) == 0 &&
               chdir("/movies") == 0;
    };
    const QStringList scanned = scanInChild(enterWorld, [] {
        // Created after enterWorld has run, so the mount table it reads is that of the child's
        // private world.
        ProcMountTable mounts;
        FakeFolderBrowser browser;
        FakeShell shell;
        MovieList root(browser, shell, mounts);
        root.AddFolderPath(QStringLiteral("/"));
        // A tree holding a kernel view whose links lead out of the tree.
        MovieList tree(browser, shell, mounts);
        tree.AddFolderPath(QStringLiteral("/tree"));
        // The marker keeps the two results apart, as they travel back in one list.
        return root.paths() + QStringList{QStringLiteral("--")} + tree.paths();
    });
    // A system that refuses the mounts skips the test, while a child that fails later still fails
    // the comparison below.
    if (scanned == QStringList{QStringLiteral("<child not set up>")})
        GTEST_SKIP() << "this system refuses private mounts";
    // The child's working folder is /movies, so entering /tree/proc could bring a.swf into the
    // second part through a process's links. The loop movies/again adds no second entry to the
    // first.
    EXPECT_EQ(scanned,
              (QStringList{QStringLiteral("/movies/a.swf"), QStringLiteral("/tree/own.swf"),
                           QStringLiteral("--"), QStringLiteral("/tree/own.swf")}));
}

} // namespace
