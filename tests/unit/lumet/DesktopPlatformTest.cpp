// SPDX-License-Identifier: GPL-3.0-or-later
// The Linux pieces behind lumet's desktop interfaces.
#include "platform/x11/LocalServerSingleInstance.h"
#include "platform/x11/PrivateTempFolder.h"
#include "platform/x11/UnixSignalWatcher.h"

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
    const QByteArray oldDisplay = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":71");
    LocalServerSingleInstance first;
    ASSERT_TRUE(first.acquire(name));
    qputenv("DISPLAY", ":72");
    LocalServerSingleInstance other;
    EXPECT_TRUE(other.acquire(name));
    qputenv("DISPLAY", ":71");
    LocalServerSingleInstance same;
    EXPECT_FALSE(same.acquire(name));
    qputenv("DISPLAY", oldDisplay);
}

// Environment and TMPDIR are set per test and restored.
class TempFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        m_oldTmp = qgetenv("TMPDIR");
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(m_dir.path()));
    }
    void TearDown() override
    {
        qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
        qputenv("TMPDIR", m_oldTmp);
    }
    QString expected() const { return m_dir.path() + QStringLiteral("/lumet-%1").arg(::getuid()); }

    QTemporaryDir m_dir;
    QByteArray m_oldRuntime;
    QByteArray m_oldTmp;
};

TEST_F(TempFolderTest, runtimeFolderWins)
{
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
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
