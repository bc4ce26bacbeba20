// SPDX-License-Identifier: GPL-3.0-or-later
// Where Linux tells of clock changes: logind's PrepareForSleep on a private
// bus, a time-zone file swapped as the system's tools swap it, and the
// kernel's cancel-on-set timer where the test may set the clock. The tests
// of the first two leave the kernel's timer out: the clock that the third
// sets is the whole machine's, and they may run at the same time.
#include "SimulatedClock.h"
#include "platform/x11/LinuxClockChanges.h"
#include "support/EventWait.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace {

// A dbus-daemon of the test's own, with a connection that owns logind's name
// and sends its signals.
class FakeLogindTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {"--session", "--nofork", "--print-address=1",
                     "--address=unix:path=" + m_dir.filePath(QStringLiteral("bus"))});
        ASSERT_TRUE(m_bus.waitForStarted(10000)) << "dbus-daemon is missing";
        ASSERT_TRUE(waitFor([&] { return m_bus.canReadLine(); }, 30000));
        m_address = QString::fromUtf8(m_bus.readLine().trimmed());
        QDBusConnection logind =
            QDBusConnection::connectToBus(m_address, QStringLiteral("fake-logind"));
        ASSERT_TRUE(logind.isConnected());
        ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));
    }
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-logind"));
        QDBusConnection::disconnectFromBus(QStringLiteral("listener"));
        m_bus.terminate();
        m_bus.waitForFinished(5000);
    }

    // The connection on which the program listens.
    QDBusConnection listener() const
    {
        return QDBusConnection::connectToBus(m_address, QStringLiteral("listener"));
    }

    static void sendPrepareForSleep(bool sleeping)
    {
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
        signal << sleeping;
        ASSERT_TRUE(QDBusConnection(QStringLiteral("fake-logind")).send(signal));
    }

    QTemporaryDir m_dir;
    QProcess m_bus;
    QString m_address;
};

TEST_F(FakeLogindTest, onlyTheWakeIsReported)
{
    LinuxClockChanges changes({listener(), QString(), false});
    ASSERT_TRUE(changes.watchesSleep());
    int reports = 0;
    changes.setChanged([&] { ++reports; });
    sendPrepareForSleep(true);
    sendPrepareForSleep(false);
    ASSERT_TRUE(waitFor([&] { return reports > 0; }, 30000)) << "the wake was not reported";
    pumpEvents(200); // a report of the going to sleep would have come by now
    EXPECT_EQ(reports, 1);
}

TEST_F(FakeLogindTest, taskAfterAResumeRunsAtSecond0)
{
    LinuxClockChanges changes({listener(), QString(), false});
    SimulatedClock sim;
    sim.start({SimulatedClock::task("asleep", 7, 5), SimulatedClock::task("awake", 7, 13)},
              QDateTime(QDate(2026, 3, 1), QTime(7, 0, 30), QTimeZone::utc()), &changes);
    sim.runFor(110000);
    // Asleep from 07:02:20 for 10 min 17.3 s; the monotonic clock stood.
    sim.change([&] { sim.jump(617300); },
               [&] {
                   sendPrepareForSleep(false);
                   waitFor([&] { return sim.reaimed(); }, 30000);
               });
    sim.runFor(60000);
    EXPECT_EQ(sim.shell.runs, QStringList{QStringLiteral("awake@07:13:00.001 UTC")});
}

class ZoneFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QFile::link(QStringLiteral("/usr/share/zoneinfo/Europe/Berlin"), zoneFile()));
    }
    QString zoneFile() const { return m_dir.filePath(QStringLiteral("localtime")); }

    // As the system's tools set the zone: a new link renamed over the old.
    void swapTo(const QString& zone)
    {
        const QString next = m_dir.filePath(QStringLiteral(".localtime.new"));
        ASSERT_TRUE(QFile::link("/usr/share/zoneinfo/" + zone, next));
        ASSERT_EQ(std::rename(QFile::encodeName(next).constData(),
                              QFile::encodeName(zoneFile()).constData()),
                  0);
    }

    QTemporaryDir m_dir;
};

TEST_F(ZoneFileTest, eachSwapIsReportedAndOtherFilesAreNot)
{
    LinuxClockChanges changes({QDBusConnection(QStringLiteral("none")), zoneFile(), false});
    int reports = 0;
    changes.setChanged([&] { ++reports; });

    QFile other(m_dir.filePath(QStringLiteral("hostname")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("machine\n");
    other.close();
    pumpEvents(300);
    EXPECT_EQ(reports, 0) << "another file of the folder was taken for the zone";

    swapTo(QStringLiteral("Asia/Kolkata"));
    ASSERT_TRUE(waitFor([&] { return reports >= 1; }, 30000)) << "the first swap was missed";
    // The replaced link dropped out of the watch; the next swap is seen too.
    pumpEvents(300);
    const int afterFirst = reports;
    swapTo(QStringLiteral("America/New_York"));
    EXPECT_TRUE(waitFor([&] { return reports > afterFirst; }, 30000))
        << "the second swap was missed";
}

TEST(KernelClock, settingTheClockIsReported)
{
    LinuxClockChanges changes({QDBusConnection(QStringLiteral("none")), QString()});
    ASSERT_TRUE(changes.watchesClock()) << "no cancel-on-set timer";
    int reports = 0;
    changes.setChanged([&] { ++reports; });

    // Set to the time it already is, carried over the moments between.
    timespec wall{};
    timespec mono0{};
    timespec mono1{};
    clock_gettime(CLOCK_MONOTONIC, &mono0);
    clock_gettime(CLOCK_REALTIME, &wall);
    clock_gettime(CLOCK_MONOTONIC, &mono1);
    long nsec = wall.tv_nsec + (mono1.tv_nsec - mono0.tv_nsec) +
                (mono1.tv_sec - mono0.tv_sec) * 1000000000L;
    wall.tv_sec += nsec / 1000000000L;
    wall.tv_nsec = nsec % 1000000000L;
    if (clock_settime(CLOCK_REALTIME, &wall) != 0) {
        if (errno == EPERM)
            GTEST_SKIP() << "setting the clock needs CAP_SYS_TIME";
        FAIL() << "clock_settime: " << std::strerror(errno);
    }
    EXPECT_TRUE(waitFor([&] { return reports > 0; }, 30000)) << "the set clock was not reported";
    // Armed again: a second setting is reported too.
    clock_gettime(CLOCK_REALTIME, &wall);
    ASSERT_EQ(clock_settime(CLOCK_REALTIME, &wall), 0);
    EXPECT_TRUE(waitFor([&] { return reports > 1; }, 30000)) << "the second setting was missed";
}

} // namespace
