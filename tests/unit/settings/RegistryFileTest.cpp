// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file on disk, shared by processes that write at the same time.
#include "platform/x11/FileRegistryStorage.h"
#include "platform/x11/XdgAutostart.h"
#include "shared/Errors.h"
#include "shared/RegFile.h"
#include "shared/Registry.h"
#include "shared/SettingsKeys.h"
#include "support/EnvScope.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace SettingsKeys;

// Tests the settings file on disk: where it lies, which form and mode it has, and what happens
// when it is blocked, damaged, shared or left by a dying writer. Most tests put a TRegistry on a
// FileRegistryStorage for a path in a temporary folder, then read the file directly to see what
// reached the disk. The last two start the separate writer program instead, because concurrent
// writes and sudden death need real processes. Those two parse the resulting file to prove that it
// is whole.
const QString kKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Lumet");

// A file that cannot be opened gives an empty result, just like an empty file, so callers compare
// with content or look up values they expect.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class RegistryFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The folders config/Orvane are not made here; the storage has to create them itself
        // unless a test puts something there first.
        m_path = m_dir.filePath(QStringLiteral("config/Orvane/registry.reg"));
    }

    // Lists the copies kept beside the settings file. Before the first write the folder may be
    // missing, which gives an empty list.
    QStringList keptCopies() const
    {
        return QDir(QFileInfo(m_path).absolutePath())
            .entryList({QStringLiteral("registry.reg.damaged-*")}, QDir::Files);
    }

    // Waits for a process with a generous limit; the machines are shared.
    static bool finish(QProcess& process, int seconds = 120)
    {
        // A timeout, a crash and a non-zero exit code all count as failure; the limit is converted
        // to the milliseconds Qt expects.
        return process.waitForFinished(seconds * 1000) &&
               process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    QTemporaryDir m_dir;
    QString m_path;
};

TEST_F(RegistryFileTest, DefaultPathsFollowXdgConfigHome)
{
    const EnvScope home("HOME", "/home/someone");
    struct Case
    {
        const char* config;
        QString registry;
        QString autostart;
    };
    // An absolute XDG_CONFIG_HOME is used as it is. Empty and relative values are ignored in
    // favour of $HOME/.config, as the XDG rules demand.
    const Case cases[] = {
        {"/cfg", QStringLiteral("/cfg/Orvane/registry.reg"),
         QStringLiteral("/cfg/autostart/lumet.desktop")},
        {"", QStringLiteral("/home/someone/.config/Orvane/registry.reg"),
         QStringLiteral("/home/someone/.config/autostart/lumet.desktop")},
        {"relative/cfg", QStringLiteral("/home/someone/.config/Orvane/registry.reg"),
         QStringLiteral("/home/someone/.config/autostart/lumet.desktop")},
    };
    for (const Case& c : cases) {
        // Lives for one pass of the loop, so each row sets the variable afresh.
        const EnvScope config("XDG_CONFIG_HOME", c.config);
        EXPECT_EQ(FileRegistryStorage::defaultPath(), c.registry) << c.config;
        EXPECT_EQ(XdgAutostart::defaultPath(), c.autostart) << c.config;
    }
}

TEST_F(RegistryFileTest, WritesAPrivateFileInTheExportForm)
{
    FileRegistryStorage storage(m_path);
    TRegistry key(RegistryBackends{&storage, nullptr, nullptr});
    key.SetRootKey(RootKey::LocalMachine);
    ASSERT_TRUE(key.OpenKey(LumetKey, true));
    key.WriteString(ApplicationDir, QStringLiteral("/opt/lumet/"));
    key.WriteInteger(ScreenPlayTime, 42);

    // The key is still open at this point, so each write must reach the disk by itself and not
    // wait for a close.
    EXPECT_EQ(readFile(m_path), QByteArray("REGEDIT4\r\n\r\n"
                                           "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Lumet]\r\n"
                                           "\"ApplicationDir\"=\"/opt/lumet/\"\r\n"
                                           "\"ScreenPlayTime\"=dword:0000002a\r\n\r\n"));
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(m_path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "it may hold the password digest";
    EXPECT_FALSE(QFileInfo::exists(m_path + QStringLiteral(".tmp")));

    // A mode the user chose survives a rewrite.
    ASSERT_EQ(::chmod(QFile::encodeName(m_path).constData(), 0644), 0);
    // The rewrite replaces the file by another one, so the chosen mode has to be carried over to
    // it; a new file would have 0600.
    key.WriteInteger(ScreenPlayTime, 3);
    ASSERT_EQ(::stat(QFile::encodeName(m_path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(RegistryFileTest, AFolderThatCannotBeMadeLeavesTheKeyClosed)
{
    // Root may write anywhere, but not below a regular file.
    writeFile(m_dir.filePath(QStringLiteral("config")), "a file, not a folder");
    FileRegistryStorage storage(m_path);
    TRegistry key(RegistryBackends{&storage, nullptr, nullptr});
    key.SetRootKey(RootKey::LocalMachine);
    // Asking to create the key and asking just to open it both fail, and a write without an open
    // key raises an error instead of getting lost.
    EXPECT_FALSE(key.OpenKey(LumetKey, true));
    EXPECT_FALSE(key.OpenKey(LumetKey, false));
    EXPECT_THROW(key.WriteString(ApplicationDir, QStringLiteral("/x/")), ERegistryException);
}

TEST_F(RegistryFileTest, AnUnwritableStoreStillOpensForReading)
{
    // A folder where the lock or the temporary file must go makes every write
    // fail, for root too.
    for (const QString& blocker : {QStringLiteral(".lock"), QStringLiteral(".tmp")}) {
        const QByteArray content = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Lumet]"
                                   "\r\n\"Left\"=dword:00000009\r\n";
        writeFile(m_path, content);
        // Makes registry.reg.lock or registry.reg.tmp a folder, so that no file can be created
        // under that name.
        ASSERT_TRUE(QDir().mkpath(m_path + blocker));
        FileRegistryStorage storage(m_path);
        TRegistry key(RegistryBackends{&storage, nullptr, nullptr});
        key.SetRootKey(RootKey::LocalMachine);
        // Leave to create is given, but the key exists already, so opening must succeed without a
        // write.
        ASSERT_TRUE(key.OpenKey(LumetKey, true)) << blocker.toStdString();
        EXPECT_EQ(key.ReadInteger(Left), 9);
        try {
            key.WriteInteger(Left, 1);
            ADD_FAILURE() << "write did not fail with " << blocker.toStdString();
        } catch (const ERegistryException& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Failed to set data for 'Left'"));
        }
        // The failed write must leave the old bytes in place, not a truncated or half-written
        // file.
        EXPECT_EQ(readFile(m_path), content);
        // A key that is missing cannot be made.
        EXPECT_FALSE(key.OpenKey(QStringLiteral("SOFTWARE\\Other"), true));
        // Cleared for the next pass; otherwise the lock would still be blocked and the temporary
        // file would go untested.
        ASSERT_TRUE(QDir(m_path + blocker).removeRecursively());
    }
}

TEST_F(RegistryFileTest, AStoreThatCannotBeReadDoesNotOpen)
{
    ASSERT_TRUE(QDir().mkpath(m_path)); // a folder where the file should be
    FileRegistryStorage storage(m_path);
    TRegistry key(RegistryBackends{&storage, nullptr, nullptr});
    key.SetRootKey(RootKey::LocalMachine);
    // Creating is allowed, yet the open must fail: a store that cannot be read must not be taken
    // for an empty one and overwritten.
    EXPECT_FALSE(key.OpenKey(LumetKey, true));
}

// What stands in the file's place is never waited on, never written over,
// and its reason is given as the class library's file error names it.
TEST_F(RegistryFileTest, WhatCannotBeReadIsReportedAndLeftAsItIs)
{
    const QByteArray header = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Lumet]\r\n";
    QByteArray tooLarge = header;
    const QByteArray line = "\"Pad\"=\"" + QByteArray(1000, 'x') + "\"\r\n";
    while (tooLarge.size() <= FileRegistryStorage::maxBytes)
        tooLarge += line;
    struct Case
    {
        const char* what;
        std::function<void(const QString&)> make;
        QString reason;
    };
    const Case cases[] = {
        {"a folder", [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); },
         QStringLiteral("Is a directory")},
        {"a FIFO",
         [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path), 0600), 0); },
         QStringLiteral("Not a regular file")},
        {"a file over the bound", [&](const QString& path) { writeFile(path, tooLarge); },
         QStringLiteral("File too large")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(m_path).path()));
        c.make(m_path);
        struct stat before;
        ASSERT_EQ(::stat(QFile::encodeName(m_path), &before), 0);

        // Should the open wait on a FIFO after all, a writer lets it go, so
        // that the case fails instead of hanging.
        std::atomic<bool> done{false};
        std::thread release([&] {
            for (int i = 0; i < 200 && !done; ++i)
                QThread::msleep(50);
            if (!done) {
                const int fd = ::open(QFile::encodeName(m_path), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
        });
        FileRegistryStorage storage(m_path);
        TRegistry key(RegistryBackends{&storage, nullptr, nullptr});
        key.SetRootKey(RootKey::LocalMachine);
        const bool opened = key.OpenKey(LumetKey, true);
        done = true;
        release.join();

        EXPECT_FALSE(opened);
        EXPECT_EQ(key.FileError(),
                  QStringLiteral("Cannot open file ") + m_path + QStringLiteral(". ") + c.reason);
        EXPECT_FALSE(storage.modify([](const QByteArray&) {
            return IRegistryStorage::Replacement{"REGEDIT4\r\n", true};
        }));
        struct stat after;
        ASSERT_EQ(::stat(QFile::encodeName(m_path), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_TRUE(keptCopies().isEmpty());
        ASSERT_TRUE(S_ISDIR(after.st_mode) ? QDir(m_path).removeRecursively()
                                           : QFile::remove(m_path));
    }

    // A file that can be read again opens with no error left over.
    FileRegistryStorage storage(m_path);
    TRegistry key(RegistryBackends{&storage, nullptr, nullptr});
    key.SetRootKey(RootKey::LocalMachine);
    EXPECT_TRUE(key.OpenKey(LumetKey, true));
    EXPECT_EQ(key.FileError(), QString());
}

TEST_F(RegistryFileTest, ADamagedFileIsCopiedBeforeItsFirstRewrite)
{
    // Two lines are unreadable, the torn text and the bytes that are not UTF-8. The hex(7) value
    // is well formed, just of a type that is not interpreted.
    const QByteArray damaged = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Lumet]\r\n"
                               "\"Left\"=dword:00000004\r\n"
                               "\"Torn\"=\"no end\r\n"
                               "\"Bin\"=hex(7):41,00,00,00,00,00\r\n"
                               "\xff\xfe not text\r\n";
    writeFile(m_path, damaged);
    FileRegistryStorage storage(m_path);
    TRegistry key(RegistryBackends{&storage, nullptr, nullptr});
    key.SetRootKey(RootKey::LocalMachine);
    ASSERT_TRUE(key.OpenKey(LumetKey, true));
    EXPECT_EQ(key.ReadInteger(Left), 4);
    // Opening and reading make no copy; the write that follows is what triggers it.
    EXPECT_TRUE(keptCopies().isEmpty());

    key.WriteInteger(Top, 1);
    ASSERT_EQ(keptCopies().size(), 1);
    const QString copy = QFileInfo(m_path).absolutePath() + QLatin1Char('/') + keptCopies().first();
    // The copy holds the original byte for byte, including what a rewrite could not reproduce.
    EXPECT_EQ(readFile(copy), damaged);
    const QByteArray rewritten = readFile(m_path);
    EXPECT_TRUE(rewritten.contains("\"Torn\"=\"no end\r\n"));
    EXPECT_TRUE(rewritten.contains("\"Bin\"=hex(7):41,00,00,00,00,00\r\n"));
    EXPECT_TRUE(rewritten.contains("\"Top\"=dword:00000001"));

    // The torn line is still in the file, yet later writes must not add a copy each time.
    key.WriteInteger(Top, 2);
    key.WriteInteger(Top, 3);
    EXPECT_EQ(keptCopies().size(), 1);
    // The value is kept but is no string, so reading it as one raises an error rather than
    // returning something made up.
    EXPECT_THROW(key.ReadString(QStringLiteral("Bin")), ERegistryException);
}

#ifndef LUMET_REGWRITER
#error "LUMET_REGWRITER must name the writer helper"
#endif

// Each helper adds 40 names of its own while the other rewrites the same file. Were reading,
// changing and replacing the file not one locked step, a writer could put back an older state and
// drop the other's names.
TEST_F(RegistryFileTest, TwoProcessesWritingAtOnceLoseNothing)
{
    const int count = 40;
    QProcess a;
    QProcess b;
    // start() does not wait for the process to end, so the two overlap.
    a.start(QStringLiteral(LUMET_REGWRITER), {m_path, QStringLiteral("A"), QString::number(count)});
    b.start(QStringLiteral(LUMET_REGWRITER), {m_path, QStringLiteral("B"), QString::number(count)});
    ASSERT_TRUE(finish(a)) << a.readAllStandardError().constData();
    ASSERT_TRUE(finish(b)) << b.readAllStandardError().constData();

    const RegDocument doc = RegDocument::parse(readFile(m_path));
    EXPECT_FALSE(doc.isDamaged());
    for (int i = 0; i < count; ++i) {
        for (const char* prefix : {"A", "B"}) {
            const QString name = QLatin1String(prefix) + QString::number(i);
            const RegValue* value = doc.findValue(kKey, name);
            ASSERT_NE(value, nullptr) << name.toStdString() << " was lost";
            EXPECT_EQ(value->text, name);
        }
    }
    // Of the one name both wrote, the later write stands.
    const RegValue* shared = doc.findValue(kKey, QStringLiteral("Shared"));
    ASSERT_NE(shared, nullptr);
    // Each process writes "Shared" in ascending order, so the final value must be the last one of
    // either.
    EXPECT_TRUE(shared->text == QStringLiteral("A39") || shared->text == QStringLiteral("B39"))
        << shared->text.toStdString();
    // 40 names from each process and the shared one make 81, so nothing was doubled either.
    EXPECT_EQ(doc.values(kKey).size(), 2 * count + 1);
}

TEST_F(RegistryFileTest, AWriterKilledMidWriteLeavesAWholeFile)
{
    // Large values make each write long enough for some kills to land inside
    // one; a write cycle then takes roughly 100 ms here.
    const int padding = 200000;
    const QString temp = m_path + QStringLiteral(".tmp");
    int midWrite = 0;
    int round = 0;
    // Ends after three kills inside a write or after 150 rounds. The rounds share one file, so
    // each writer must also cope with what the one before left behind.
    for (; round < 150 && midWrite < 3; ++round) {
        QProcess writer;
        // A count of 0 keeps the writer running until it is killed, going round the names K0 to
        // K3.
        writer.start(QStringLiteral(LUMET_REGWRITER),
                     {m_path, QStringLiteral("K"), QStringLiteral("0"), QString::number(padding)});
        ASSERT_TRUE(writer.waitForStarted(30000));
        const QDeadlineTimer deadline(60000);
        while (!writer.readAllStandardOutput().contains("started") && !deadline.hasExpired())
            writer.waitForReadyRead(1000);
        // Once "started" has been read, one full cycle is on disk, so the file and its "Shared"
        // value must exist whatever happens later.
        ASSERT_FALSE(deadline.hasExpired()) << writer.readAllStandardError().constData();
        // Let it run into a random point of a later write cycle.
        QThread::msleep(QRandomGenerator::global()->bounded(0, 300));
        // A kill gives the process no chance to tidy up, unlike a request to terminate.
        writer.kill();
        ASSERT_TRUE(writer.waitForFinished(30000));
        // The temporary file outlives the writer only when it died between
        // creating it and renaming it over the settings file.
        if (QFileInfo::exists(temp))
            ++midWrite;

        const RegDocument doc = RegDocument::parse(readFile(m_path));
        ASSERT_FALSE(doc.isDamaged()) << "round " << round;
        const RegValue* shared = doc.findValue(kKey, QStringLiteral("Shared"));
        ASSERT_NE(shared, nullptr);
        EXPECT_TRUE(shared->text.startsWith(QLatin1Char('K')));
        for (const RegValue& value : doc.values(kKey)) {
            if (value.name != QLatin1String("Shared")) {
                // Each text is its own name plus the padding, 200002 characters for "K0"; a
                // shorter one would be a cut-off write. "Shared" is skipped because it is written
                // without padding.
                EXPECT_EQ(value.text.size(), value.name.size() + padding)
                    << value.name.toStdString();
            }
        }
    }

    // The dead writers' locks went with them.
    FileRegistryStorage storage(m_path);
    TRegistry key(RegistryBackends{&storage, nullptr, nullptr});
    key.SetRootKey(RootKey::LocalMachine);
    ASSERT_TRUE(key.OpenKey(LumetKey, true));
    // This write needs the lock, so its success shows that no dead process still holds it.
    key.WriteInteger(Left, 1);
    EXPECT_EQ(key.ReadInteger(Left), 1);

    // Where the timing never put a kill inside a write, the file being whole
    // proves nothing about dying mid-write.
    if (midWrite == 0)
        GTEST_SKIP() << "no kill landed inside a write in " << round << " rounds";
}

} // namespace
