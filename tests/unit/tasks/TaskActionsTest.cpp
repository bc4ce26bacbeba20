// SPDX-License-Identifier: GPL-3.0-or-later
// Due tasks reaching the real world: a program started by its path alone,
// logind's power calls on a private bus, and an alarm heard through SDL's
// disk audio driver.
#include "../sound/AudioCapture.h"
#include "TaskActionFixture.h"
#include "lumet/sound/SoundSystem.h"
#include "lumet/tasks/AutoTask.h"
#include "lumet/tasks/TaskLine.h"
#include "lumet/tasks/TaskScheduler.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeMessageBox.h"
#include "platform/x11/DlLibraryLoader.h"
#include "platform/x11/LogindPower.h"
#include "platform/x11/X11Shell.h"
#include "shared/TextListFile.h"
#include "support/EnvScope.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

TEST_F(TaskActionsTest, runProgramStartsExactlyThatFile)
{
    const QString record = path(QStringLiteral("started"));
    const QString program = path(hostileName(QStringLiteral(".sh")));
    writeFile(program,
              "#!/bin/sh\nprintf '%s|%s' \"$0\" \"$#\" > '" + record.toUtf8() + ".tmp' && mv '" +
                  record.toUtf8() + ".tmp' '" + record.toUtf8() + "'\n",
              true);

    X11Shell shell;
    TaskSchedulerServices services;
    services.shell = &shell;
    runDue({JoinTaskFields({"1", "3", "Run", "1", "", "7", "5", EscapeTaskText(program), ""})},
           std::move(services));

    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(record); })) << "the program did not run";
    EXPECT_EQ(QString::fromUtf8(readFile(record)), program + QStringLiteral("|0"));
    pumpEvents(200); // anything a shell had split off would have run by now
    expectNothingSmuggled();
}

// The children of this process that have ended and wait to be reaped.
int zombieChildren()
{
    int zombies = 0;
    const QString self = QString::number(QCoreApplication::applicationPid());
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat("/proc/" + pid + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (name) state ppid ...: the name may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1] == self.toLatin1() && fields[0] == "Z")
            ++zombies;
    }
    return zombies;
}

TEST_F(TaskActionsTest, startedProgramHasASessionOfItsOwnAndIsReaped)
{
    const QString record = path(QStringLiteral("session"));
    const QString program = path(QStringLiteral("session.sh"));
    // Field 6 of /proc/<pid>/stat is the session.
    writeFile(program,
              "#!/bin/sh\ncut -d' ' -f6 /proc/$$/stat > '" + record.toUtf8() + ".tmp' && mv '" +
                  record.toUtf8() + ".tmp' '" + record.toUtf8() + "'\n",
              true);
    X11Shell shell;
    ASSERT_TRUE(shell.open(program));
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(record); })) << "the program did not run";
    // Ending this session (a terminal closed) must not end the program.
    EXPECT_NE(readFile(record).trimmed(), QByteArray::number(::getsid(0)));
    EXPECT_TRUE(waitFor([] { return zombieChildren() == 0; }, 30000)) << "left unreaped";
}

TEST_F(TaskActionsTest, programThatCannotRunIsReported)
{
    const QString program = path(QStringLiteral("no interpreter.sh"));
    writeFile(program, "#!/nonexistent/interpreter\n", true);
    X11Shell shell;
    EXPECT_FALSE(shell.open(program));
}

// logind stand-in on a private bus: records the calls it receives.
class FakeLogin1 : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    QStringList calls;

public Q_SLOTS:
    void PowerOff(bool interactive)
    {
        calls.append(QStringLiteral("PowerOff(%1)").arg(interactive ? "true" : "false"));
    }
    void Reboot(bool interactive)
    {
        calls.append(QStringLiteral("Reboot(%1)").arg(interactive ? "true" : "false"));
    }
};

struct PowerCase
{
    const char* what;
    const char* action;
    const char* call;
};

void PrintTo(const PowerCase& c, std::ostream* os)
{
    *os << c.what;
}

class PowerTask : public TaskActionsTest, public ::testing::WithParamInterface<PowerCase>
{
protected:
    void TearDown() override
    {
        if (m_bus.state() != QProcess::NotRunning) {
            m_bus.terminate();
            m_bus.waitForFinished(5000);
        }
        TaskActionsTest::TearDown();
    }

    QProcess m_bus;
};

TEST_P(PowerTask, reachesLogindOnTheSystemBus)
{
    // The system bus of this test is a private dbus-daemon.
    m_bus.start(QStringLiteral("dbus-daemon"),
                {"--session", "--nofork", "--print-address=1",
                 "--address=unix:path=" + path(QStringLiteral("bus"))});
    ASSERT_TRUE(m_bus.waitForStarted(10000)) << "dbus-daemon is missing";
    ASSERT_TRUE(waitFor([&] { return m_bus.canReadLine(); }, 30000));
    const QByteArray address = m_bus.readLine().trimmed();
    const EnvScope systemBus("DBUS_SYSTEM_BUS_ADDRESS", address);

    QDBusConnection service =
        QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("login1"));
    ASSERT_TRUE(service.isConnected());
    FakeLogin1 login1;
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/login1"), &login1,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.login1")));

    LogindPower power; // the system bus, as the program makes it
    TaskSchedulerServices services;
    services.power = &power;
    runDue({JoinTaskFields({"1", GetParam().action, "Power", "1", "", "7", "5", "", ""})},
           std::move(services));

    ASSERT_TRUE(waitFor([&] { return !login1.calls.isEmpty(); }, 30000)) << "no call arrived";
    pumpEvents(100); // a second call would have arrived by now
    EXPECT_EQ(login1.calls, QStringList{QString::fromLatin1(GetParam().call)});
    QDBusConnection::disconnectFromBus(QStringLiteral("login1"));
}

INSTANTIATE_TEST_SUITE_P(Actions, PowerTask,
                         ::testing::Values(PowerCase{"turnOff", "1", "PowerOff(false)"},
                                           PowerCase{"restart", "2", "Reboot(false)"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(TaskActionsTest, alarmPlaysItsSoundFileOnce)
{
    const QString capture = path(QStringLiteral("played.raw"));
    captureAudioTo(capture);
    const QString wav = path(QStringLiteral("Wake, up\\now.wav"));
    const QString raw = path(QStringLiteral("expected.raw"));
    ASSERT_TRUE(runTool(QStringLiteral("sox"), {"-n", "-r", "44100", "-c", "1", "-b", "16", wav,
                                                "synth", "0.3", "sine", "300-900", "vol", "0.7"}));
    ASSERT_TRUE(runTool(QStringLiteral("sox"), {wav, "-t", "raw", raw}));
    const QByteArray expected = readFile(raw);
    ASSERT_FALSE(expected.isEmpty());

    DlLibraryLoader loader{QStringLiteral(LUMET_APP_DIR)};
    FakeMessageBox messages;
    FakeClock soundClock;
    SoundSystem sound(loader, messages, soundClock);
    TaskSchedulerServices services;
    services.playSoundReference = [&](const QString& reference) {
        sound.PlaySoundReference(reference);
    };
    runDue({JoinTaskFields({"1", "4", "Alarm", "1", "", "7", "5", EscapeTaskText(wav), ""})},
           std::move(services));

    const QByteArray captured = waitForCapture(capture);
    EXPECT_GE(findAmongSilence(captured, expected, 0, 2), 0)
        << "captured " << captured.size() << " bytes, expected " << expected.size();
    EXPECT_TRUE(messages.shown.isEmpty());
}

} // namespace

#include "TaskActionsTest.moc"
