// SPDX-License-Identifier: GPL-3.0-or-later
// Due tasks reaching the real world: a program started by its path alone and
// an alarm heard through SDL's disk audio driver.
#include "../sound/AudioCapture.h"
#include "TaskActionFixture.h"
#include "lumet/sound/SoundSystem.h"
#include "lumet/tasks/AutoTask.h"
#include "lumet/tasks/TaskLine.h"
#include "lumet/tasks/TaskScheduler.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeMessageBox.h"
#include "platform/x11/DlLibraryLoader.h"
#include "platform/x11/X11Shell.h"
#include "shared/TextListFile.h"

#include <QCoreApplication>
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

TEST_F(TaskActionsTest, alarmPlaysItsSoundFileOnce)
{
    const QString capture = path(QStringLiteral("played.raw"));
    captureAudioTo(capture);
    // Comma and backslash both mean something in a task line, and the backslash before "n" would
    // turn into a line break if it went unescaped.
    const QString wav = path(QStringLiteral("Wake, up\\now.wav"));
    const QString raw = path(QStringLiteral("expected.raw"));
    // A tone of 0.3 seconds at 44100 samples of 16 bits is about 26 kB. Its rising pitch keeps one
    // stretch from matching another.
    ASSERT_TRUE(runTool(QStringLiteral("sox"), {"-n", "-r", "44100", "-c", "1", "-b", "16", wav,
                                                "synth", "0.3", "sine", "300-900", "vol", "0.7"}));
    // Taken from the finished WAV file, so the expected samples are the very ones that get played.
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
