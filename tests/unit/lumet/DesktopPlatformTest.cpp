// SPDX-License-Identifier: GPL-3.0-or-later
// The Linux pieces behind lumet's desktop interfaces.
#include "platform/x11/DisplayName.h"
#include "platform/x11/LocalServerSingleInstance.h"
#include "platform/x11/PrivateTempFolder.h"
#include "platform/x11/UnixSignalWatcher.h"
#include "support/EnvScope.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Exercises the Linux pieces against the real system: instance names held by live objects, folders
// with their actual modes, and signals raised in the test's own process. The environment decides
// much of the outcome, so tests set DISPLAY, XDG_RUNTIME_DIR and TMPDIR through EnvScope before
// the call under test. The display name rows spell out the rule that the single-instance test
// relies on, that the screen number does not make another display.
TEST(SingleInstance, secondHolderIsRefusedUntilTheFirstEnds)
{
    // The process id keeps test runs going on at the same time from competing for one name.
    const QString name = QStringLiteral("LumetTest-%1").arg(::getpid());
    auto first = std::make_unique<LocalServerSingleInstance>();
    ASSERT_TRUE(first->acquire(name));
    LocalServerSingleInstance second;
    EXPECT_FALSE(second.acquire(name));
    // Ending the holder must free the name, and the object that was refused must be able to try
    // again.
    first.reset();
    // Nothing is left behind that would block the next start.
    EXPECT_TRUE(second.acquire(name));
}

// A later start asks the holder through the name it could not take; the
// holder answers once its handler has the request, and only then. Anything
// else sent to the name, or nothing at all, asks nothing.
TEST(SingleInstance, laterStartReachesTheHoldersHandlerAndNothingElseDoes)
{
    const QString name = QStringLiteral("LumetTest-%1").arg(::getpid());
    LocalServerSingleInstance holder;
    ASSERT_TRUE(holder.acquire(name));
    int requests = 0;
    holder.onRequest([&] { ++requests; });

    QLocalSocket stranger;
    stranger.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    stranger.connectToServer(
        QStringLiteral("%1-%2").arg(name).arg(::getuid()) +
        (qEnvironmentVariableIsEmpty("DISPLAY")
             ? QString()
             : QLatin1Char('-') + NormalisedDisplay(qEnvironmentVariable("DISPLAY"))));
    ASSERT_TRUE(stranger.waitForConnected(1000));
    stranger.write("quit and show me the screen\n");
    ASSERT_TRUE(stranger.waitForBytesWritten(1000));
    QLocalSocket silent;
    silent.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    silent.connectToServer(stranger.fullServerName());
    const QDeadlineTimer settled(300);
    while (!settled.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(requests, 0);

    // The asking side blocks, so it runs beside the holder's event loop.
    LocalServerSingleInstance later;
    ASSERT_FALSE(later.acquire(name));
    bool taken = false;
    std::thread asking([&] { taken = later.requestHolder(); });
    const QDeadlineTimer deadline(10000);
    while (requests == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    asking.join();
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(taken);
    EXPECT_FALSE(LocalServerSingleInstance().requestHolder()) << "never acquired: no name to ask";
}

TEST(SingleInstance, eachDisplayHasItsOwnInstance)
{
    const QString name = QStringLiteral("LumetTest-%1").arg(::getpid());
    // The name stays the same and only DISPLAY differs, so acquire itself has to take the display
    // into account.
    const auto acquireOn = [&name](const char* display, LocalServerSingleInstance& instance) {
        const EnvScope scope("DISPLAY", QByteArray(display));
        return instance.acquire(name);
    };
    LocalServerSingleInstance first;
    ASSERT_TRUE(acquireOn(":71", first));
    LocalServerSingleInstance other;
    EXPECT_TRUE(acquireOn(":72", other));
    LocalServerSingleInstance same;
    EXPECT_FALSE(acquireOn(":71", same));
    // The screen number names no other desktop.
    LocalServerSingleInstance sameScreen;
    EXPECT_FALSE(acquireOn(":71.0", sameScreen));
    LocalServerSingleInstance viaUnix;
    EXPECT_FALSE(acquireOn("unix:71.1", viaUnix));
}

struct DisplayCase
{
    const char* name;
    const char* display;
    const char* normalised;
    const char* folder;
};

void PrintTo(const DisplayCase& c, std::ostream* os)
{
    *os << c.name;
}

class DisplayName : public ::testing::TestWithParam<DisplayCase>
{
};

TEST_P(DisplayName, isHostAndNumberWithoutTheScreen)
{
    const DisplayCase& c = GetParam();
    EXPECT_EQ(NormalisedDisplay(QString::fromUtf8(c.display)), QString::fromUtf8(c.normalised));
    EXPECT_EQ(DisplayFolderName(QString::fromUtf8(c.display)), QString::fromUtf8(c.folder));
}

// The folder is "display-", then the host and a hyphen if there is a host, then the number.
// Slashes and spaces in a host become underscores, so "a/b c:1" gives display-a_b_c-1. Text that
// is no display passes through normalising unchanged, but its hyphen is replaced in the folder
// name: wayland-0 gives display-wayland_0. An empty display gives an empty folder name, without
// the prefix.
INSTANTIATE_TEST_SUITE_P(
    Rows, DisplayName,
    ::testing::Values(
        DisplayCase{"plain", ":0", ":0", "display-0"},
        DisplayCase{"screenDropped", ":77.0", ":77", "display-77"},
        DisplayCase{"otherScreenSameDisplay", ":1.2", ":1", "display-1"},
        DisplayCase{"unixIsLocal", "unix:3.0", ":3", "display-3"},
        DisplayCase{"leadingZero", ":07", ":7", "display-7"},
        DisplayCase{"remoteHostKept", "localhost:10.0", "localhost:10", "display-localhost-10"},
        DisplayCase{"oddHostMadeSafe", "a/b c:1", "a/b c:1", "display-a_b_c-1"},
        DisplayCase{"notADisplayAsItIs", "wayland-0", "wayland-0", "display-wayland_0"},
        DisplayCase{"badNumberAsItIs", ":x.0", ":x.0", "display-x.0"},
        DisplayCase{"none", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// No runtime folder, and the system's temporary folder in a throwaway
// directory, for each test.
class TempFolderTest : public ::testing::Test
{
protected:
    QString expected() const { return m_dir.path() + QStringLiteral("/lumet-%1").arg(::getuid()); }

    // Must stay the first member: m_tmp reads its path while being constructed, and members are
    // destroyed in reverse, so the directory outlives both environment scopes.
    QTemporaryDir m_dir;
    EnvScope m_runtime{"XDG_RUNTIME_DIR", std::nullopt};
    EnvScope m_tmp{"TMPDIR", QFile::encodeName(m_dir.path())};
};

TEST_F(TempFolderTest, runtimeFolderWins)
{
    // Both variables now point at the same directory, so the missing lumet-<uid> part in the
    // result shows which one was used.
    const EnvScope runtime("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
    EXPECT_EQ(PrivateTempFolder().userTempDir(), m_dir.path() + QLatin1Char('/'));
}

TEST_F(TempFolderTest, makesAPrivateFolderOfTheUser)
{
    const QString dir = PrivateTempFolder().userTempDir();
    EXPECT_EQ(dir, expected() + QLatin1Char('/'));
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(expected()).constData(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A second run takes the same folder again.
    EXPECT_EQ(PrivateTempFolder().userTempDir(), dir);
}

TEST_F(TempFolderTest, refusesAPlantedLinkOrAnOpenFolder)
{
    QTemporaryDir elsewhere;
    // The link sits exactly where the private folder would be made. The answer must be some other
    // usable folder, and nothing may have been written through the link.
    ASSERT_TRUE(QFile::link(elsewhere.path(), expected()));
    QString dir = PrivateTempFolder().userTempDir();
    EXPECT_FALSE(dir.isEmpty());
    EXPECT_NE(dir, expected() + QLatin1Char('/'));
    EXPECT_FALSE(QFileInfo(dir).isSymLink());
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());

    // This removes the link itself, not its target, and so frees the path for a real folder.
    ASSERT_TRUE(QFile::remove(expected()));
    // The umask limits the mode mkdir gives, so chmod sets the open mode explicitly.
    ASSERT_TRUE(QDir().mkdir(expected()));
    ::chmod(QFile::encodeName(expected()).constData(), 0777);
    dir = PrivateTempFolder().userTempDir();
    EXPECT_NE(dir, expected() + QLatin1Char('/'));
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(dir).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);
}

TEST(SignalWatcher, terminationSignalsReachTheEventLoop)
{
    UnixSignalWatcher watcher;
    int requests = 0;
    ASSERT_TRUE(watcher.watch([&] { ++requests; }));
    // The watcher has to be in place before this loop, since each of these signals ends a process
    // by default.
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        const int before = requests;
        ::raise(sig);
        // The callback arrives through the event loop, not inside raise, so events are pumped
        // until the count moves or ten seconds pass.
        const QDeadlineTimer deadline(10000);
        while (requests == before && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(requests, before + 1) << sig;
    }
}

TEST(SignalWatcher, aSignalEndsTheDialogUpAndEveryDialogShownAfterIt)
{
    UnixSignalWatcher watcher;
    int requests = 0;
    ASSERT_TRUE(watcher.watch([&] { ++requests; }));
    for (const char* which : {"up when the signal comes", "shown after it"}) {
        SCOPED_TRACE(which);
        QDialog dialog;
        if (requests == 0)
            QTimer::singleShot(0, &dialog, [] { ::raise(SIGTERM); });
        // Should the dialog stay, it is accepted, so that the case fails
        // instead of hanging.
        QTimer::singleShot(20000, &dialog, [&dialog] { dialog.accept(); });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        EXPECT_EQ(requests, 1);
    }
}

} // namespace
