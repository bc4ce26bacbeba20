// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/FirstStart.h"
#include "platform/fake/FakeRegistryStorage.h"
#include "platform/x11/FileRegistryStorage.h"
#include "shared/DataFolder.h"
#include "shared/Errors.h"
#include "shared/RegFile.h"
#include "shared/Registry.h"
#include "shared/SettingsKeys.h"
#include "shared/TextListFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include "support/CaseName.h"
#include "support/KillAtEachPut.h"
#include "support/LumetSettingsFile.h"

#include <sys/stat.h>

namespace {

using namespace SettingsKeys;

// Runs the first-start setup against a temporary program folder, a data folder that does not exist
// yet and a fake registry, then checks the movie list on disk and the stored values. The fixture
// lays out the folders and opens the key; a test then places movie files, calls setUp and compares
// results. Registry writes pass through a recording storage, whose log is cleared after the
// preparation so that it holds just what the setup changed. Two tables of cases cover lists that
// already exist and paths that are blocked.
const QString kKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Lumet");

// Notes which values each replace of the file changed, in file order.
class RecordingStorage final : public IRegistryStorage
{
public:
    std::optional<QByteArray> read() override { return inner.read(); }
    bool modify(const Edit& edit) override
    {
        const RegDocument before = RegDocument::parse(inner.content);
        const bool ok = inner.modify(edit);
        const RegDocument after = RegDocument::parse(inner.content);
        QStringList changed;
        for (const RegValue& value : after.values(kKey)) {
            const RegValue* old = before.findValue(kKey, value.name);
            if (!old || old->kind != value.kind || old->text != value.text ||
                old->dword != value.dword)
                changed.append(value.name);
        }
        if (!changed.isEmpty())
            written.append(changed);
        return ok;
    }
    QByteArray newestKeptCopy() override { return inner.newestKeptCopy(); }

    FakeRegistryStorage inner;
    QList<QStringList> written;
};

// Creates missing parent folders, then the file. An existing file is truncated, so the bytes
// replace its content; without bytes the file is empty, which is enough for a movie here.
void touch(const QString& path, const QByteArray& bytes = QByteArray())
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Returns a marker text when the file cannot be opened, so that a missing list does not compare
// equal to an empty one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A program folder ("app/", with its "ScreenSaver" movies) and the user's data
// folder ("data/Lumet/", not there yet), as a first start finds them.
class FirstStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the
        // folders and the open key.
        ASSERT_TRUE(m_dir.isValid());
        m_programDir = m_dir.path() + QStringLiteral("/app/");
        m_dataDir = m_dir.path() + QStringLiteral("/data/Lumet/");
        ASSERT_TRUE(QDir().mkpath(m_programDir + QStringLiteral("ScreenSaver/sub")));
        m_key = std::make_unique<TRegistry>(RegistryBackends{&m_storage, nullptr, nullptr});
        m_key->SetRootKey(RootKey::LocalMachine);
        // The storage starts without this key, so it is opened with leave to create it. setUp
        // hands the open key on to the code under test.
        ASSERT_TRUE(m_key->OpenKey(LumetKey, true));
    }

    // Appends the name as it is, so "sub/deep.swf" gives a path in a subfolder; programDir must
    // end in a slash.
    QString movie(const QString& programDir, const char* name) const
    {
        return programDir + QStringLiteral("ScreenSaver/") + QLatin1String(name);
    }
    QString listFile() const { return m_dataDir + QStringLiteral("ScreenSaver.lit"); }
    // Gives the parsed entries, for tests where the line endings on disk do not matter.
    QStringList list() const { return LoadTextList(listFile()); }
    // Not the SetUp hook of the test framework: this one runs the code under test. The program
    // folder is a parameter so that a test can start a second copy against the same data folder.
    void setUp(const QString& programDir)
    {
        RunFirstStartSetup(*m_key, programDir, DataFolder(m_dataDir));
    }

    QTemporaryDir m_dir;
    QString m_programDir;
    QString m_dataDir;
    RecordingStorage m_storage;
    // Declared after m_storage and so destroyed before it; the key works on a pointer to that
    // storage.
    std::unique_ptr<TRegistry> m_key;
};

// The two paths are compared exactly. A missing value, another letter case or a missing final
// slash each count as a new folder, and just the identical text in the second row skips the setup.
TEST(FirstStartNeeded, RunsWhenTheProgramFolderIsNew)
{
    struct Case
    {
        QString stored;
        QString programDir;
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
        EXPECT_EQ(FirstStartSetupNeeded(c.stored, c.programDir), c.needed)
            << c.stored.toStdString();
}

TEST_F(FirstStartTest, BuildsTheUsersListAndWritesTheSevenValuesInOneReplace)
{
    touch(movie(m_programDir, "b.swf"));
    touch(movie(m_programDir, "A.SWF"));
    touch(movie(m_programDir, "notes.txt"));
    touch(movie(m_programDir, "sub/deep.swf"));
    m_key->WriteString(LumetFile, QStringLiteral("/keep/me.swf"));
    m_key->WriteBool(AlarmClock, true);
    m_key->WriteString(ScreenPassword, QStringLiteral("$argon2id$old"));
    m_storage.written.clear();

    setUp(m_programDir);

    // One replace of the file; the values new to it follow in the setup's
    // order, the password that was there keeps its place.
    EXPECT_EQ(m_storage.written,
              (QList<QStringList>{{ScreenPassword, ApplicationDir, ScreenSaverFile, ScreenPlayMode,
                                   ScreenRestore, ScreenPlayCount, ScreenPlayTime}}));
    const QString first = movie(m_programDir, "A.SWF");
    EXPECT_EQ(readFile(listFile()), (first + QStringLiteral("\r\n") + movie(m_programDir, "b.swf") +
                                     QStringLiteral("\r\n"))
                                        .toUtf8());
    // The data folder is the user's alone; the program folder is not written.
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(m_dataDir).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_FALSE(QFileInfo::exists(m_programDir + QStringLiteral("ScreenSaver.lit")));

    ASSERT_TRUE(m_key->OpenKey(LumetKey, false));
    EXPECT_EQ(m_key->ReadString(ApplicationDir), m_programDir);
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

// The Lumet page names the user's character folder: the first start makes
// it, empty and the user's alone, and leaves one that is there as it is.
TEST_F(FirstStartTest, MakesTheUsersCharacterFolderEmpty)
{
    const QString characters = m_dataDir + QStringLiteral("Lumets");
    setUp(m_programDir);
    ASSERT_TRUE(QFileInfo(characters).isDir());
    EXPECT_TRUE(QDir(characters).isEmpty());
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(characters).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Another program folder later: the user's characters stay.
    touch(characters + QStringLiteral("/mine.swf"), "FWS");
    setUp(m_dir.path() + QStringLiteral("/other/"));
    EXPECT_EQ(readFile(characters + QStringLiteral("/mine.swf")), QByteArray("FWS"));
}

// What the setup makes of a list the user already has.
struct KeptListCase
{
    const char* what;
    const char* list;     // nullptr: no list yet; "<app>/" stands for the program folder
    const char* expected; // the list afterwards, one entry per line
};

// The test framework finds this overload through the type's namespace and prints the label instead
// of the raw bytes of the struct.
void PrintTo(const KeptListCase& c, std::ostream* os)
{
    *os << c.what;
}

class KeptList : public FirstStartTest, public ::testing::WithParamInterface<KeptListCase>
{
protected:
    // The temporary folder is known at run time only, so the rows carry a placeholder. It includes
    // the slash because m_programDir ends in one.
    QByteArray expand(const char* text) const
    {
        return QByteArray(text).replace("<app>/", m_programDir.toUtf8());
    }
};

TEST_P(KeptList, KeepsEveryEntryInOrderAndAddsTheMissingMovies)
{
    const KeptListCase& c = GetParam();
    // Made in reverse name order, so that creation order cannot pass for name order.
    touch(movie(m_programDir, "b.swf"));
    touch(movie(m_programDir, "a.swf"));
    // nullptr and "" are different cases: the first leaves no file at all, the second makes an
    // empty one.
    if (c.list)
        touch(listFile(), expand(c.list));

    setUp(m_programDir);

    // Bytes again, because a complete list must keep its bare line feeds and its missing last line
    // end, while a list that gains entries is written with "\r\n" throughout.
    EXPECT_EQ(readFile(listFile()), expand(c.expected));
    const QStringList entries = list();
    // The first entry counts even if it is the user's own: in the second row it is /home/me/z.swf.
    EXPECT_EQ(m_key->ReadString(ScreenSaverFile), entries.isEmpty() ? QString() : entries.first());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, KeptList,
    ::testing::Values(KeptListCase{"noListIsBuiltInNameOrder", nullptr,
                                   "<app>/ScreenSaver/a.swf\r\n<app>/ScreenSaver/b.swf\r\n"},
                      KeptListCase{
                          "usersOwnOrderAndEntriesStay",
                          "/home/me/z.swf\n<app>/ScreenSaver/b.swf\n\n/gone/x.swf\n",
                          "/home/me/z.swf\r\n<app>/ScreenSaver/b.swf\r\n\r\n/gone/x.swf\r\n"
                          "<app>/ScreenSaver/a.swf\r\n"},
                      KeptListCase{"aCompleteListIsLeftAsItIs",
                                   "<app>/ScreenSaver/b.swf\n<app>/ScreenSaver/a.swf",
                                   "<app>/ScreenSaver/b.swf\n<app>/ScreenSaver/a.swf"},
                      KeptListCase{"aClearedListGetsTheProgramsMovies", "",
                                   "<app>/ScreenSaver/a.swf\r\n<app>/ScreenSaver/b.swf\r\n"},
                      KeptListCase{"anotherSpellingIsAnotherPath", "<app>/ScreenSaver/A.swf\r\n",
                                   "<app>/ScreenSaver/A.swf\r\n<app>/ScreenSaver/a.swf\r\n"
                                   "<app>/ScreenSaver/b.swf\r\n"}),
    caseName<KeptListCase>);

TEST_F(FirstStartTest, RunningAnotherCopyAndBackLosesNoEntry)
{
    // Both copies hold an a.swf. Entries are told apart by full path, so both must stay in the
    // list.
    const QString otherCopy = m_dir.path() + QStringLiteral("/usr/lib/lumet/");
    touch(movie(m_programDir, "a.swf"));
    touch(movie(otherCopy, "a.swf"));
    touch(movie(otherCopy, "c.swf"));

    setUp(m_programDir);
    // The old list is read while the argument is built, before touch truncates the file, so the
    // user's entry goes in front of it.
    touch(listFile(), "/home/me/own.swf\r\n" + readFile(listFile()));
    setUp(otherCopy);
    // By now the list holds the entries of both copies, so this run adds nothing and just sets the
    // program folder back.
    setUp(m_programDir);

    EXPECT_EQ(list(), (QStringList{QStringLiteral("/home/me/own.swf"), movie(m_programDir, "a.swf"),
                                   movie(otherCopy, "a.swf"), movie(otherCopy, "c.swf")}));
    EXPECT_EQ(m_key->ReadString(ApplicationDir), m_programDir);
}

// A list that cannot be made or read: the error names the list, and no value
// is written, so that the next start tries again.
struct BlockedListCase
{
    const char* what;
    const char* blocker; // made under the test folder
    bool blockerIsFolder;
    // "%1" is replaced by the path of the list, even where the blocker is a folder further up.
    const char* message;
};

void PrintTo(const BlockedListCase& c, std::ostream* os)
{
    *os << c.what;
}

class BlockedList : public FirstStartTest, public ::testing::WithParamInterface<BlockedListCase>
{
};

// In the first row a regular file named "data" stands where a parent folder is needed, so
// data/Lumet cannot be made. In the second, making ".../ScreenSaver.lit/x" turns the list's own
// path into a folder, which cannot be opened as a file.
TEST_P(BlockedList, RaisesTheFileErrorAndWritesNoValues)
{
    const BlockedListCase& c = GetParam();
    touch(movie(m_programDir, "a.swf"));
    const QString blocker = m_dir.filePath(QString::fromUtf8(c.blocker));
    if (c.blockerIsFolder)
        ASSERT_TRUE(QDir().mkpath(blocker));
    else
        touch(blocker, "x");
    m_storage.written.clear();
    try {
        setUp(m_programDir);
        // Reached when setUp returns normally; without it a missing exception would let the test
        // pass.
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(c.message).arg(listFile()));
    }
    EXPECT_TRUE(m_storage.written.isEmpty());
    EXPECT_FALSE(m_key->ValueExists(ApplicationDir));
}

// Files and folders where a folder or the list would have to be stop even
// root, who may write anything.
INSTANTIATE_TEST_SUITE_P(Rows, BlockedList,
                         ::testing::Values(BlockedListCase{"dataFolderCannotBeMade", "data", false,
                                                           "Cannot create file %1"},
                                           BlockedListCase{"listCannotBeRead",
                                                           "data/Lumet/ScreenSaver.lit/x", true,
                                                           "Cannot open file %1"}),
                         caseName<BlockedListCase>);

} // namespace

namespace {

// The setup's seven values as a settings file holds them before the setup
// and as the setup below writes them.
struct SetupValue
{
    const char* name;
    QVariant before;
    QVariant after; // a QString naming a path under the root gets it prefixed
};

const SetupValue kSetupValues[] = {
    {"ApplicationDir", QStringLiteral("/old/lumet/"), QStringLiteral("app/")},
    {"ScreenSaverFile", QStringLiteral("/old/x.swf"), QStringLiteral("kept.swf")},
    {"ScreenPlayMode", 3, 1},
    {"ScreenPassword", QStringLiteral("$argon2id$old"), QString()},
    {"ScreenRestore", 2, 1},
    {"ScreenPlayCount", 1, 2},
    {"ScreenPlayTime", 9, 2},
};

QByteArray setupSettingsBefore()
{
    QByteArray out = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Lumet]\r\n";
    for (const SetupValue& v : kSetupValues)
        out += LumetSettingsFile::valueLine(v.name, v.before);
    return out;
}

// The setup on real files under LUMET_STEP_ROOT, run by the test below in a
// process of its own.
TEST(FirstStartKill, DISABLED_setUpOnRealFiles)
{
    const QString root = qEnvironmentVariable("LUMET_STEP_ROOT");
    ASSERT_FALSE(root.isEmpty());
    FileRegistryStorage storage(root + QStringLiteral("/config/Orvane/registry.reg"));
    TRegistry key(RegistryBackends{&storage, nullptr, nullptr});
    key.SetRootKey(RootKey::LocalMachine);
    ASSERT_TRUE(key.OpenKey(LumetKey, true));
    RunFirstStartSetup(key, root + QStringLiteral("/app/"),
                       DataFolder(root + QStringLiteral("/data/Lumet/")));
}

TEST(FirstStartKill, aKillAtAnyRenameLeavesTheListWholeAndTheSevenValuesAllOrNone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    const QString settingsPath = root + QStringLiteral("/config/Orvane/registry.reg");
    const QString listPath = root + QStringLiteral("/data/Lumet/ScreenSaver.lit");
    const QString movie = root + QStringLiteral("/app/ScreenSaver/a.swf");
    const QByteArray listBefore = (root + QStringLiteral("/kept.swf\r\n")).toUtf8();
    const QByteArray listAfter = listBefore + (movie + QStringLiteral("\r\n")).toUtf8();

    const int calls = killAtEachPut(
        QStringLiteral("FirstStartKill.DISABLED_setUpOnRealFiles"), root, 30,
        [&] {
            touch(settingsPath, setupSettingsBefore());
            touch(listPath, listBefore);
            touch(movie);
        },
        [&](bool finished) {
            const QByteArray list = readFile(listPath);
            EXPECT_TRUE(list == listBefore || list == listAfter) << list.constData();
            const RegDocument doc = RegDocument::parse(readFile(settingsPath));
            int after = 0;
            for (const SetupValue& v : kSetupValues) {
                const RegValue* value = doc.findValue(kKey, QLatin1String(v.name));
                ASSERT_NE(value, nullptr) << v.name;
                QVariant want = v.after;
                if (want.typeId() == QMetaType::QString && !want.toString().isEmpty())
                    want = root + QLatin1Char('/') + want.toString();
                const QVariant now = value->kind == RegValue::Kind::String
                                         ? QVariant(value->text)
                                         : QVariant(static_cast<int>(value->dword));
                after += now == want;
            }
            EXPECT_TRUE(after == 0 || after == static_cast<int>(std::size(kSetupValues)))
                << after << " of the seven were stored";
            // The list is in place before any value names it.
            EXPECT_TRUE(after == 0 || list == listAfter);
            if (finished) {
                EXPECT_EQ(after, static_cast<int>(std::size(kSetupValues)));
            }
        });
    // The list and the settings at least, each killed once.
    EXPECT_GE(calls, 2);
}

} // namespace
