// SPDX-License-Identifier: GPL-3.0-or-later
// The Linux pieces behind lumet's desktop interfaces.
#include "platform/x11/LocalServerSingleInstance.h"
#include "platform/x11/PrivateTempFolder.h"
#include "platform/x11/UnixSignalWatcher.h"
#include "support/EnvScope.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(SingleInstance, secondHolderIsRefusedUntilTheFirstEnds)
{
    const QString name = QStringLiteral("LumetTest-%1").arg(::getpid());
    auto first = std::make_unique<LocalServerSingleInstance>();
    ASSERT_TRUE(first->acquire(name));
    LocalServerSingleInstance second;
    EXPECT_FALSE(second.acquire(name));
    first.reset();
    // Nothing is left behind that would block the next start.
    EXPECT_TRUE(second.acquire(name));
}

TEST(SingleInstance, eachDisplayHasItsOwnInstance)
{
    const QString name = QStringLiteral("LumetTest-%1").arg(::getpid());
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
}

// No runtime folder, and the system's temporary folder in a throwaway
// directory, for each test.
class TempFolderTest : public ::testing::Test
{
protected:
    QString expected() const { return m_dir.path() + QStringLiteral("/lumet-%1").arg(::getuid()); }

    QTemporaryDir m_dir;
    EnvScope m_runtime{"XDG_RUNTIME_DIR", std::nullopt};
    EnvScope m_tmp{"TMPDIR", QFile::encodeName(m_dir.path())};
};

TEST_F(TempFolderTest, runtimeFolderWins)
{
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
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A second run takes the same folder again.
    EXPECT_EQ(PrivateTempFolder().userTempDir(), dir);
}

TEST_F(TempFolderTest, refusesAPlantedLinkOrAnOpenFolder)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), expected()));
    QString dir = PrivateTempFolder().userTempDir();
    EXPECT_FALSE(dir.isEmpty());
    EXPECT_NE(dir, expected() + QLatin1Char('/'));
    EXPECT_FALSE(QFileInfo(dir).isSymLink());
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());

    ASSERT_TRUE(QFile::remove(expected()));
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
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        const int before = requests;
        ::raise(sig);
        const QDeadlineTimer deadline(10000);
        while (requests == before && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(requests, before + 1) << sig;
    }
}

} // namespace
