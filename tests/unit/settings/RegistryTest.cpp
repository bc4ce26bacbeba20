// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/Registry.h"
#include "platform/fake/FakeAutostart.h"
#include "platform/fake/FakeDesktopAppearance.h"
#include "platform/fake/FakeRegistryStorage.h"
#include "shared/Errors.h"
#include "shared/RegFile.h"
#include "shared/SettingsKeys.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace SettingsKeys;

// Runs TRegistry against fakes owned by the fixture, and checks both what a key returns and what
// the fakes hold afterwards. A test builds a key on backends(), sets the root, opens a path, and
// then reads or writes values. Ordinary keys live as text in storage.content, the Run key in
// autostart.entry, and the desktop keys in desktop, with the stored text standing in where desktop
// has no value. Starting text goes straight into storage.content, and failRead and failWrite
// inject failures. GoogleTest builds a new fixture for each test, so counters and contents do not
// carry over.
const QByteArray kLumetSection = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Lumet]\r\n";

class RegistryTest : public ::testing::Test
{
protected:
    // Hands out pointers to the fixture's own fakes, so two keys made in one test share one
    // storage, as two programs share one file.
    RegistryBackends backends() { return {&storage, &autostart, &desktop}; }

    // A key opened as both programs open theirs.
    std::unique_ptr<TRegistry> openLumetKey()
    {
        auto key = std::make_unique<TRegistry>(backends());
        key->SetRootKey(RootKey::LocalMachine);
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed open is
        // recorded and the key is returned all the same.
        EXPECT_TRUE(key->OpenKey(LumetKey, true));
        return key;
    }

    // Replaces the whole stored text with a header, the Lumet section and the given lines, each of
    // which must bring its own CRLF. Call it before opening a key, since an open key goes on
    // showing what it read earlier.
    void storeFile(const QByteArray& values)
    {
        storage.content = "REGEDIT4\r\n\r\n" + kLumetSection + values;
    }

    // Turns a thrown ERegistryException into its message, so that a test can compare the exact
    // wording. Other exception types pass through and fail the test.
    template <typename F> QString errorOf(F&& f)
    {
        try {
            f();
        } catch (const ERegistryException& e) {
            return e.message();
        }
        // This differs from the messages the tests expect, so a call that wrongly succeeds shows
        // up as a readable mismatch.
        return QStringLiteral("<no error>");
    }

    FakeRegistryStorage storage;
    FakeAutostart autostart;
    FakeDesktopAppearance desktop;
};

TEST_F(RegistryTest, OpeningWithCreationCreatesTheKey)
{
    TRegistry key(backends());
    key.SetRootKey(RootKey::LocalMachine);
    // Without the creation flag a missing key is just a false result, and the storage must stay
    // unwritten.
    EXPECT_FALSE(key.OpenKey(LumetKey, false));
    EXPECT_EQ(storage.writes, 0);
    EXPECT_TRUE(key.OpenKey(LumetKey, true));
    EXPECT_TRUE(storage.content.contains(kLumetSection)) << storage.content.constData();
    // Opening again finds it, with either spelling, and writes nothing.
    EXPECT_TRUE(key.OpenKey(QStringLiteral("\\software\\orvane\\LUMET"), false));
    // Still one write, the one that created the key: the leading backslash and the different
    // letter case lead to the same section.
    EXPECT_EQ(storage.writes, 1);
}

TEST_F(RegistryTest, AKeyThatCannotBeCreatedDoesNotOpen)
{
    storage.failWrite = true;
    TRegistry key(backends());
    key.SetRootKey(RootKey::LocalMachine);
    EXPECT_FALSE(key.OpenKey(LumetKey, true));
    // After a failed open the key acts as if it had no values: the existence test says false and
    // text reads as empty, with no exception.
    EXPECT_FALSE(key.ValueExists(ApplicationDir));
    EXPECT_EQ(key.ReadString(ApplicationDir), QString());

    storage.failWrite = false;
    // Writing works again here, yet asking for creation must not turn an unreadable file into a
    // successful open.
    storage.failRead = true;
    EXPECT_FALSE(key.OpenKey(LumetKey, true));
}

TEST_F(RegistryTest, AnExistingKeyStillOpensForReadingWhenWritesFail)
{
    // The digits after dword: are hexadecimal, so 00000010 reads back as 16.
    storeFile("\"Left\"=dword:00000010\r\n");
    storage.failWrite = true;
    auto key = openLumetKey();
    EXPECT_EQ(key->ReadInteger(Left), 16);
    EXPECT_EQ(errorOf([&] { key->WriteInteger(Left, 3); }),
              QStringLiteral("Failed to set data for 'Left'"));
    EXPECT_EQ(errorOf([&] { key->WriteString(LumetFile, QStringLiteral("x")); }),
              QStringLiteral("Failed to set data for 'LumetFile'"));
    // A failed deletion is reported by the return value, while the failed writes above throw.
    EXPECT_FALSE(key->DeleteValue(Left));
    // Neither the refused write of 3 nor the refused deletion may leak into what the open key
    // shows.
    EXPECT_EQ(key->ReadInteger(Left), 16);
}

TEST_F(RegistryTest, ValuesRoundTripWithTheirTypes)
{
    auto key = openLumetKey();
    // Quotes and a backslash have to be escaped in the stored text and restored on reading.
    key->WriteString(LumetFile, QStringLiteral("/home/u/Lumets/a \"b\" \\c.swf"));
    key->WriteInteger(Left, -1);
    // The largest int, next to the -1 above, covers both signs of the 32-bit range.
    key->WriteInteger(Top, 2147483647);
    key->WriteBool(ShowLumet, true);
    key->WriteBool(AlarmClock, false);
    // Closing here and reading through a second key makes the values come from the stored text and
    // not from this key's memory.
    key->CloseKey();

    auto again = openLumetKey();
    EXPECT_EQ(again->ReadString(LumetFile), QStringLiteral("/home/u/Lumets/a \"b\" \\c.swf"));
    EXPECT_EQ(again->ReadInteger(Left), -1);
    EXPECT_EQ(again->ReadInteger(Top), 2147483647);
    EXPECT_TRUE(again->ReadBool(ShowLumet));
    EXPECT_FALSE(again->ReadBool(AlarmClock));
    // -1 is stored as its 32-bit two's complement pattern, ffffffff.
    EXPECT_TRUE(storage.content.contains("\"Left\"=dword:ffffffff"));
}

TEST_F(RegistryTest, TextIsReadUpToItsFirstNul)
{
    auto key = openLumetKey();
    key->WriteString(ClockMusicFile, QStringLiteral("two\nlines"));
    // The explicit length of 13 (6 characters, the NUL, 6 more) keeps the NUL inside the string;
    // without it the conversion would stop at the first six.
    key->WriteString(LumetFile, QString::fromUtf16(u"/a.swf\0/b.swf", 13));
    auto again = openLumetKey();
    EXPECT_EQ(again->ReadString(ClockMusicFile), QStringLiteral("two\nlines"));
    EXPECT_EQ(again->ReadString(LumetFile), QStringLiteral("/a.swf"));
}

TEST_F(RegistryTest, AnyNonZeroIntegerReadsAsTrue)
{
    // 80000000 is negative as a signed 32-bit int, so a test for "greater than zero" would wrongly
    // give false for StartTask.
    storeFile("\"ShowLumet\"=dword:00000002\r\n\"StartTask\"=dword:80000000\r\n\"AlarmClock\"="
              "dword:00000000\r\n");
    auto key = openLumetKey();
    EXPECT_TRUE(key->ReadBool(ShowLumet));
    EXPECT_TRUE(key->ReadBool(StartTask));
    EXPECT_FALSE(key->ReadBool(AlarmClock));
}

TEST_F(RegistryTest, WrongTypesRaiseTheTypeErrorNamingTheValue)
{
    storeFile("\"Left\"=\"12\"\r\n"
              "\"LumetFile\"=dword:00000001\r\n"
              "\"Blob\"=hex:01,02\r\n"
              "\"Expand\"=hex(2):25,00,00,00\r\n");
    auto key = openLumetKey();
    struct Case
    {
        QString name;
        bool asText;
    };
    // Each row picks the read that does not fit the stored type. A missing integer raises the same
    // error, and "leFT" shows that the message repeats the caller's spelling rather than the
    // stored "Left".
    const Case cases[] = {
        {QStringLiteral("Left"), false},  {QStringLiteral("LumetFile"), true},
        {QStringLiteral("Blob"), true},   {QStringLiteral("Blob"), false},
        {QStringLiteral("Expand"), true}, {QStringLiteral("Missing"), false},
        {QStringLiteral("leFT"), false},
    };
    for (const Case& c : cases) {
        const QString error = errorOf([&] {
            if (c.asText)
                key->ReadString(c.name);
            else
                key->ReadInteger(c.name);
        });
        EXPECT_EQ(error, QStringLiteral("Invalid data type for '%1'").arg(c.name));
    }
    // ReadBool goes by the stored type too: the text "12" is not converted.
    EXPECT_EQ(errorOf([&] { key->ReadBool(QStringLiteral("Left")); }),
              QStringLiteral("Invalid data type for 'Left'"));
    // The read-with-default rule does not hide a wrong type either.
    EXPECT_THROW(ReadIntegerOr(*key, Left, -1), ERegistryException);
    // Existence does not depend on the type, so a value that neither read accepts is still
    // reported as present.
    EXPECT_TRUE(key->ValueExists(QStringLiteral("Blob")));
}

TEST_F(RegistryTest, ReadWithDefault)
{
    storeFile("\"ScreenPlayCount\"=dword:00000002\r\n\"ClockMusicFile\"=\"\"\r\n");
    auto key = openLumetKey();
    // The stored 2 wins over the default 1, while the next line gets its 2 from the default
    // because ScreenPlayTime is absent.
    EXPECT_EQ(ReadIntegerOr(*key, ScreenPlayCount, 1), 2);
    EXPECT_EQ(ReadIntegerOr(*key, ScreenPlayTime, 2), 2);
    EXPECT_EQ(ReadIntegerOr(*key, Left, -1), -1);
    EXPECT_TRUE(ReadBoolOr(*key, ShowLumet, true));
    // A value that is present but empty counts as present, so the fallback must not replace it.
    EXPECT_EQ(ReadStringOr(*key, ClockMusicFile, QStringLiteral("fallback")), QString());
    EXPECT_EQ(ReadStringOr(*key, ScreenSaverFile, QStringLiteral("fallback")),
              QStringLiteral("fallback"));
    // LumetFile is read without the test: absent reads as empty.
    EXPECT_EQ(key->ReadString(LumetFile), QString());
}

TEST_F(RegistryTest, EachOpenSeesWhatOthersWroteMeanwhile)
{
    // Both keys are opened before either writes, so each starts from the same stored state.
    auto lumet = openLumetKey();
    auto nimbra = openLumetKey();
    nimbra->WriteString(ScreenSaverFile, QStringLiteral("/m/last.swf"));
    // lumet's open key still holds what it read...
    EXPECT_FALSE(lumet->ValueExists(ScreenSaverFile));
    // ...but its own write re-reads first, so nimbra's value is not lost.
    lumet->WriteInteger(Left, 5);
    // The value appears without reopening, because the write of Left refreshed what this key
    // holds.
    EXPECT_EQ(lumet->ReadString(ScreenSaverFile), QStringLiteral("/m/last.swf"));
    lumet->OpenKey(LumetKey, false);
    EXPECT_EQ(lumet->ReadInteger(Left), 5);
    // nimbra opens the key again to pick up the Left that lumet wrote after nimbra's own last
    // write.
    EXPECT_TRUE(nimbra->OpenKey(LumetKey, false));
    EXPECT_EQ(nimbra->ReadInteger(Left), 5);
}

TEST_F(RegistryTest, DeleteValueReportsWhetherThereWasOne)
{
    storeFile("\"Left\"=dword:00000001\r\n");
    auto key = openLumetKey();
    // Taken after opening, so a write made by the opening itself does not count against the
    // deletion.
    const int writesBefore = storage.writes;
    EXPECT_FALSE(key->DeleteValue(Top));
    EXPECT_EQ(storage.writes, writesBefore);
    // Names match regardless of letter case, so "LEFT" removes the stored "Left".
    EXPECT_TRUE(key->DeleteValue(QStringLiteral("LEFT")));
    EXPECT_FALSE(key->ValueExists(Left));
    EXPECT_FALSE(storage.content.contains("Left"));
}

TEST_F(RegistryTest, ABatchIsStoredInOneReplaceOverTheLatestFile)
{
    storeFile("\"Left\"=dword:00000001\r\n\"Top\"=dword:00000002\r\n");
    auto key = openLumetKey();
    auto other = openLumetKey();
    const int writesBefore = storage.writes;

    key->BeginBatch();
    key->WriteInteger(ScreenPlayMode, 2);
    key->WriteString(ScreenSaverFile, QStringLiteral("/m/a.swf"));
    key->WriteInteger(ScreenPlayMode, 3);
    EXPECT_TRUE(key->DeleteValue(Top));
    EXPECT_FALSE(key->DeleteValue(Top));
    // The key's own reads see the held writes; the file has none of them.
    EXPECT_EQ(key->ReadInteger(ScreenPlayMode), 3);
    EXPECT_FALSE(key->ValueExists(Top));
    EXPECT_EQ(storage.writes, writesBefore);
    // Another writer meanwhile is not undone by the commit.
    other->WriteInteger(ClockSound, 2);

    key->CommitBatch();
    EXPECT_EQ(storage.writes, writesBefore + 2);
    const RegDocument file = RegDocument::parse(storage.content);
    const QString path = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Lumet");
    QStringList names;
    for (const RegValue& value : file.values(path))
        names.append(value.name);
    EXPECT_EQ(names, (QStringList{Left, ClockSound, ScreenPlayMode, ScreenSaverFile}));
    EXPECT_EQ(file.findValue(path, ScreenPlayMode)->dword, 3U);
    // After the commit each write goes to the file at once again.
    key->WriteInteger(Left, 9);
    EXPECT_EQ(storage.writes, writesBefore + 3);
}

TEST_F(RegistryTest, ABatchNotCommittedOrNotStoredLeavesTheFileAsItWas)
{
    storeFile("\"Left\"=dword:00000001\r\n");
    const QByteArray before = storage.content;
    struct Case
    {
        const char* what;
        std::function<void(TRegistry&)> end;
    };
    const Case cases[] = {
        {"closed", [](TRegistry& key) { key.CloseKey(); }},
        {"reopened", [](TRegistry& key) { key.OpenKey(LumetKey, false); }},
        {"destroyed", [](TRegistry&) {}},
    };
    for (const Case& c : cases) {
        {
            auto key = openLumetKey();
            key->BeginBatch();
            key->WriteInteger(Left, 7);
            key->WriteInteger(Top, 7);
            c.end(*key);
            if (key->OpenKey(LumetKey, false)) {
                EXPECT_EQ(key->ReadInteger(Left), 1) << c.what;
            }
        }
        EXPECT_EQ(storage.content, before) << c.what;
    }

    // A replace that fails names the step's first value and stores none.
    auto key = openLumetKey();
    key->BeginBatch();
    key->WriteInteger(Top, 7);
    key->WriteInteger(Left, 7);
    storage.failWrite = true;
    EXPECT_EQ(errorOf([&] { key->CommitBatch(); }), QStringLiteral("Failed to set data for 'Top'"));
    EXPECT_EQ(storage.content, before);
}

TEST_F(RegistryTest, AClosedKeyNeitherReadsNorWrites)
{
    storeFile("\"Left\"=dword:00000001\r\n");
    auto key = openLumetKey();
    // Once closed, existence tests and deletions answer false, whereas integer reads and writes
    // throw.
    key->CloseKey();
    EXPECT_FALSE(key->ValueExists(Left));
    EXPECT_THROW(key->ReadInteger(Left), ERegistryException);
    EXPECT_THROW(key->WriteInteger(Left, 1), ERegistryException);
    EXPECT_FALSE(key->DeleteValue(Left));
}

TEST_F(RegistryTest, ValueNamesThatCannotBeStoredFailToWrite)
{
    auto key = openLumetKey();
    // A line break is accepted inside a text value but not inside a value name.
    EXPECT_THROW(key->WriteString(QStringLiteral("two\nlines"), QStringLiteral("x")),
                 ERegistryException);
    // The refused write must leave no part of the name behind in the stored text.
    EXPECT_FALSE(storage.content.contains("two"));
}

TEST_F(RegistryTest, ADamagedFileIsCopiedOnceBeforeItIsRewritten)
{
    // The last line is no valid entry, but the value before it must stay readable.
    const QByteArray damaged =
        "REGEDIT4\r\n\r\n" + kLumetSection + "\"Left\"=dword:00000007\r\ngarbage line\r\n";
    storage.content = damaged;
    auto key = openLumetKey();
    EXPECT_EQ(key->ReadInteger(Left), 7);
    EXPECT_TRUE(storage.keptCopies.isEmpty()) << "reading alone must not copy";

    key->WriteInteger(Top, 1);
    ASSERT_EQ(storage.keptCopies.size(), 1);
    // The copy equals the text from before the write, which shows that it is taken first and not
    // after the rewrite.
    EXPECT_EQ(storage.keptCopies.first(), damaged);
    // The rewrite carries the unreadable line along instead of dropping it.
    EXPECT_TRUE(storage.content.contains("garbage line\r\n"));
    EXPECT_TRUE(storage.content.contains("\"Left\"=dword:00000007"));

    key->WriteInteger(Top, 2);
    EXPECT_EQ(storage.keptCopies.size(), 1) << "the kept copy already holds that damage";

    // New damage since the copy gets a copy of its own.
    storage.content.append("more garbage\r\n");
    // The append went straight into the storage, so the key notices it only because a write reads
    // the file again first.
    key->WriteInteger(Top, 3);
    EXPECT_EQ(storage.keptCopies.size(), 2);
}

TEST_F(RegistryTest, ALossyFileIsCopiedBeforeItIsRewritten)
{
    // Both lines are well formed but name the same value, since letter case is ignored. The later
    // one wins, giving 2, and such a file is also copied before the first rewrite.
    storeFile("\"Left\"=dword:00000001\r\n\"left\"=dword:00000002\r\n");
    auto key = openLumetKey();
    EXPECT_EQ(key->ReadInteger(Left), 2);
    key->WriteInteger(Top, 1);
    EXPECT_EQ(storage.keptCopies.size(), 1);
    key->WriteInteger(Top, 2);
    EXPECT_EQ(storage.keptCopies.size(), 1);
}

TEST_F(RegistryTest, TheRunKeyIsTheAutostartEntry)
{
    storage.failRead = true; // the Run key never touches the settings file
    TRegistry key(backends());
    key.SetRootKey(RootKey::LocalMachine);
    // Opens without the creation flag although no autostart entry exists yet.
    ASSERT_TRUE(key.OpenKey(RunKey, false));
    EXPECT_FALSE(key.ValueExists(RunValue));

    key.WriteString(RunValue, QStringLiteral("/opt/my lumet/lumet"));
    // The text arrives unchanged, with its space and without added quotes.
    EXPECT_EQ(autostart.entry, QStringLiteral("/opt/my lumet/lumet"));
    EXPECT_TRUE(key.ValueExists(QStringLiteral("LUMET")));
    EXPECT_EQ(key.ReadString(RunValue), QStringLiteral("/opt/my lumet/lumet"));
    EXPECT_THROW(key.ReadInteger(RunValue), ERegistryException);
    // This key takes one value name and text only: an integer, or another name as below, is
    // refused with an exception.
    EXPECT_THROW(key.WriteInteger(RunValue, 1), ERegistryException);
    EXPECT_THROW(key.WriteString(QStringLiteral("Other"), QStringLiteral("x")), ERegistryException);
    EXPECT_FALSE(key.ValueExists(QStringLiteral("Other")));

    EXPECT_TRUE(key.DeleteValue(RunValue));
    EXPECT_FALSE(autostart.entry.has_value());
    // The entry is already gone, so a second deletion reports false.
    EXPECT_FALSE(key.DeleteValue(RunValue));

    autostart.failWrite = true;
    EXPECT_EQ(errorOf([&] { key.WriteString(RunValue, QStringLiteral("/x")); }),
              QStringLiteral("Failed to set data for 'Lumet'"));
    // Covers the whole test: none of the steps above wrote to the settings storage.
    EXPECT_EQ(storage.writes, 0);
}

TEST_F(RegistryTest, TheDesktopKeysShowTheRunningDesktop)
{
    storage.content = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Control "
                      "Panel\\Desktop]\r\n\"Wallpaper\"=\"/stored.png\"\r\n"
                      "[HKEY_CURRENT_USER\\Control Panel\\Colors]\r\n\"Background\"=\"1 2 3\"\r\n";
    TRegistry key(backends());
    key.SetRootKey(RootKey::CurrentUser);

    // Without a desktop setting the stored values stand in.
    ASSERT_TRUE(key.OpenKey(DesktopKey, false));
    EXPECT_EQ(key.ReadString(Wallpaper), QStringLiteral("/stored.png"));
    ASSERT_TRUE(key.OpenKey(ColorsKey, false));
    EXPECT_EQ(key.ReadString(Background), QStringLiteral("1 2 3"));

    desktop.picture = QStringLiteral("file:///usr/share/backgrounds/a.jpg");
    desktop.colour = QStringLiteral("2 60 136");
    ASSERT_TRUE(key.OpenKey(DesktopKey, false));
    // The desktop's own answer takes precedence over the stored "/stored.png".
    EXPECT_EQ(key.ReadString(Wallpaper), *desktop.picture);
    EXPECT_EQ(key.ReadString(Background), QString()) << "the colour belongs to the other key";
    ASSERT_TRUE(key.OpenKey(ColorsKey, false));
    EXPECT_EQ(key.ReadString(Background), *desktop.colour);
    desktop.colour = QStringLiteral("0 0 0");
    // The key was not opened again after the colour changed, so the value cannot come from a copy
    // made on opening.
    EXPECT_EQ(key.ReadString(Background), QStringLiteral("0 0 0")) << "read afresh each time";
}

TEST_F(RegistryTest, PollingTheDesktopKeysLeavesTheFileAlone)
{
    // Read once a second: when the desktop answers, no file is read.
    desktop.picture = QStringLiteral("0x400001");
    desktop.colour = QStringLiteral("1 2 3");
    TRegistry key(backends());
    key.SetRootKey(RootKey::CurrentUser);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(key.OpenKey(DesktopKey, false));
        EXPECT_EQ(ReadStringOr(key, Wallpaper, QString()), QStringLiteral("0x400001"));
        ASSERT_TRUE(key.OpenKey(ColorsKey, false));
        EXPECT_EQ(ReadStringOr(key, Background, QString()), QStringLiteral("1 2 3"));
    }
    // Counts the openings as well as the reads: three rounds over both keys leave the counter at
    // zero.
    EXPECT_EQ(storage.reads, 0);
}

TEST_F(RegistryTest, TheDesktopKeysOpenWithoutAnySettingsFile)
{
    storage.failRead = true;
    desktop.picture = QStringLiteral("0x400001");
    TRegistry key(backends());
    key.SetRootKey(RootKey::CurrentUser);
    ASSERT_TRUE(key.OpenKey(DesktopKey, false));
    EXPECT_EQ(key.ReadString(Wallpaper), QStringLiteral("0x400001"));
    // No colour is set and the storage cannot be read, yet the key opens and its value reads as
    // empty.
    ASSERT_TRUE(key.OpenKey(ColorsKey, false));
    EXPECT_EQ(key.ReadString(Background), QString());
}

TEST_F(RegistryTest, BothRootsShareTheOneFile)
{
    TRegistry key(backends());
    key.SetRootKey(RootKey::CurrentUser);
    ASSERT_TRUE(key.OpenKey(QStringLiteral("Software\\Test"), true));
    key.WriteInteger(QStringLiteral("Where"), 1);
    // Changing the root takes effect through the OpenKey that follows; the same path then leads to
    // a different section.
    key.SetRootKey(RootKey::LocalMachine);
    ASSERT_TRUE(key.OpenKey(QStringLiteral("Software\\Test"), true));
    EXPECT_FALSE(key.ValueExists(QStringLiteral("Where")));
    key.WriteInteger(QStringLiteral("Where"), 2);
    // Searching for header and value as one piece proves that each number sits directly under its
    // own root's section.
    EXPECT_TRUE(storage.content.contains(
        "[HKEY_CURRENT_USER\\Software\\Test]\r\n\"Where\"=dword:00000001"));
    EXPECT_TRUE(storage.content.contains(
        "[HKEY_LOCAL_MACHINE\\Software\\Test]\r\n\"Where\"=dword:00000002"));
}

} // namespace
