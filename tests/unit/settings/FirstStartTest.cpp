// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fake/FakeRegistryStorage.h"
#include "shared/Errors.h"
#include "shared/FirstStart.h"
#include "shared/RegFile.h"
#include "shared/Registry.h"
#include "shared/SettingsKeys.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace SettingsKeys;

const QString kKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Lumet");

// Notes which value each write changed, so the order of writes can be checked.
class RecordingStorage final : public IRegistryStorage
{
public:
    std::optional<QByteArray> read() override { return inner.read(); }
    bool modify(const Edit& edit) override
    {
        const RegDocument before = RegDocument::parse(inner.content);
        const bool ok = inner.modify(edit);
        const RegDocument after = RegDocument::parse(inner.content);
        for (const RegValue& value : after.values(kKey)) {
            const RegValue* old = before.findValue(kKey, value.name);
            if (!old || old->kind != value.kind || old->text != value.text ||
                old->dword != value.dword)
                written.append(value.name);
        }
        return ok;
    }
    QByteArray newestKeptCopy() override { return inner.newestKeptCopy(); }

    FakeRegistryStorage inner;
    QStringList written;
};

void touch(const QString& path, const QByteArray& bytes = QByteArray())
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class FirstStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_dataDir = m_dir.path() + QStringLiteral("/app/");
        ASSERT_TRUE(QDir().mkpath(m_dataDir + QStringLiteral("ScreenSaver/sub")));
        m_key = std::make_unique<TRegistry>(RegistryBackends{&m_storage, nullptr, nullptr});
        m_key->SetRootKey(RootKey::LocalMachine);
        ASSERT_TRUE(m_key->OpenKey(LumetKey, true));
    }

    QTemporaryDir m_dir;
    QString m_dataDir;
    RecordingStorage m_storage;
    std::unique_ptr<TRegistry> m_key;
};

TEST(FirstStartNeeded, RunsWhenTheDataFolderIsNew)
{
    struct Case
    {
        QString stored;
        QString dataDir;
        bool needed;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("/opt/lumet/"), true},
        {QStringLiteral("/opt/lumet/"), QStringLiteral("/opt/lumet/"), false},
        {QStringLiteral("/opt/Lumet/"), QStringLiteral("/opt/lumet/"), true},
        {QStringLiteral("/opt/lumet"), QStringLiteral("/opt/lumet/"), true},
        {QStringLiteral("/old/place/"), QStringLiteral("/opt/lumet/"), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirstStartSetupNeeded(c.stored, c.dataDir), c.needed) << c.stored.toStdString();
}

TEST_F(FirstStartTest, BuildsTheListAndWritesTheSevenValuesInOrder)
{
    touch(m_dataDir + QStringLiteral("ScreenSaver/b.swf"));
    touch(m_dataDir + QStringLiteral("ScreenSaver/A.SWF"));
    touch(m_dataDir + QStringLiteral("ScreenSaver/notes.txt"));
    touch(m_dataDir + QStringLiteral("ScreenSaver/sub/deep.swf"));
    touch(m_dataDir + QStringLiteral("ScreenSaver.lit"), "/old/entry.swf\r\n/old/other.swf\r\n");
    m_key->WriteString(LumetFile, QStringLiteral("/keep/me.swf"));
    m_key->WriteBool(AlarmClock, true);
    m_key->WriteString(ScreenPassword, QStringLiteral("$argon2id$old"));
    m_storage.written.clear();

    RunFirstStartSetup(*m_key, m_dataDir);

    EXPECT_EQ(m_storage.written,
              (QStringList{ApplicationDir, ScreenSaverFile, ScreenPlayMode, ScreenPassword,
                           ScreenRestore, ScreenPlayCount, ScreenPlayTime}));
    QFile list(m_dataDir + QStringLiteral("ScreenSaver.lit"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QString first = m_dataDir + QStringLiteral("ScreenSaver/A.SWF");
    EXPECT_EQ(list.readAll(),
              (first + QStringLiteral("\r\n") + m_dataDir + QStringLiteral("ScreenSaver/b.swf\r\n"))
                  .toUtf8());

    ASSERT_TRUE(m_key->OpenKey(LumetKey, false));
    EXPECT_EQ(m_key->ReadString(ApplicationDir), m_dataDir);
    EXPECT_EQ(m_key->ReadString(ScreenSaverFile), first);
    EXPECT_EQ(m_key->ReadInteger(ScreenPlayMode), 1);
    EXPECT_EQ(m_key->ReadString(ScreenPassword), QString());
    EXPECT_EQ(m_key->ReadInteger(ScreenRestore), 1);
    EXPECT_EQ(m_key->ReadInteger(ScreenPlayCount), 2);
    EXPECT_EQ(m_key->ReadInteger(ScreenPlayTime), 2);
    // Values the setup does not own are left alone.
    EXPECT_EQ(m_key->ReadString(LumetFile), QStringLiteral("/keep/me.swf"));
    EXPECT_TRUE(m_key->ReadBool(AlarmClock));
    EXPECT_FALSE(m_key->ValueExists(StartTask));
    EXPECT_FALSE(m_key->ValueExists(ClockSound));
}

TEST_F(FirstStartTest, AnEmptyOrMissingMovieFolderGivesNoCurrentMovie)
{
    for (const bool removeFolder : {false, true}) {
        if (removeFolder) {
            ASSERT_TRUE(QDir(m_dataDir + QStringLiteral("ScreenSaver")).removeRecursively());
        }
        m_key->WriteString(ScreenSaverFile, QStringLiteral("/stale.swf"));
        RunFirstStartSetup(*m_key, m_dataDir);
        EXPECT_EQ(m_key->ReadString(ScreenSaverFile), QString());
        EXPECT_EQ(QFileInfo(m_dataDir + QStringLiteral("ScreenSaver.lit")).size(), 0);
    }
}

TEST_F(FirstStartTest, AListThatCannotBeSavedWritesNoValues)
{
    // A folder in place of the list file cannot be replaced, not even by root.
    ASSERT_TRUE(QDir().mkpath(m_dataDir + QStringLiteral("ScreenSaver.lit/x")));
    m_storage.written.clear();
    EXPECT_THROW(RunFirstStartSetup(*m_key, m_dataDir), EFCreateError);
    EXPECT_TRUE(m_storage.written.isEmpty());
    EXPECT_FALSE(m_key->ValueExists(ApplicationDir));
}

} // namespace
