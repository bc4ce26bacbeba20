// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fake/FakeRegistryStorage.h"
#include "shared/Errors.h"
#include "shared/Settings.h"

#include <QStringList>

#include <gtest/gtest.h>

#include "support/CaseName.h"

namespace {

using Settings::Reader;

class SettingsTable : public ::testing::Test
{
protected:
    // lumet's key holding the registry lines `values`, opened as a step does.
    TRegistry& open(const QByteArray& values)
    {
        m_storage.content =
            "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Lumet]\r\n" + values + "\r\n";
        m_key.SetRootKey(RootKey::LocalMachine);
        EXPECT_TRUE(m_key.OpenKey(SettingsKeys::LumetKey, true));
        return m_key;
    }

    FakeRegistryStorage m_storage;
    TRegistry m_key{RegistryBackends{&m_storage, nullptr, nullptr}};
};

// The defaults that differ by reader, as each reader must see them for an
// absent value; a value that is there is the same for all.
TEST_F(SettingsTable, anAbsentValueTakesItsReadersOwnDefault)
{
    TRegistry& key = open(QByteArray());
    struct Case
    {
        Reader reader;
        int playMode;
        int playCount;
    };
    for (const Case& c : {Case{Reader::NimbraPlayer, 0, 1}, Case{Reader::NimbraSettings, 1, 2},
                          Case{Reader::LumetOptions, 1, 1}}) {
        SCOPED_TRACE(static_cast<int>(c.reader));
        EXPECT_EQ(Settings::Read<Settings::ScreenPlayMode>(key, c.reader), c.playMode);
        EXPECT_EQ(Settings::Read<Settings::ScreenPlayCount>(key, c.reader), c.playCount);
        EXPECT_EQ(Settings::Read<Settings::ScreenRestore>(key, c.reader), 1);
        EXPECT_EQ(Settings::Read<Settings::ScreenPlayTime>(key, c.reader), 2);
    }
    EXPECT_TRUE(Settings::Read<Settings::ShowLumet>(key, Reader::LumetStart));
    EXPECT_EQ(Settings::Read<Settings::LumetPlayMode>(key, Reader::LumetStart), 3);
    EXPECT_EQ(Settings::Read<Settings::Left>(key, Reader::LumetStart), -1);
    EXPECT_EQ(Settings::Read<Settings::ClockSound>(key, Reader::LumetStart), 1);
    EXPECT_EQ(Settings::Read<Settings::ClockDingIndex>(key, Reader::LumetStart), 0);
    EXPECT_FALSE(Settings::Read<Settings::StartTask>(key, Reader::LumetStart));

    open("\"ScreenPlayMode\"=dword:00000002\r\n\"ScreenPlayCount\"=dword:00000001\r\n"
         "\"ShowLumet\"=dword:00000000\r\n\"AlarmClock\"=dword:00000007\r\n"
         "\"ClockMusicFile\"=\"/m/noon.mp3\"");
    for (Reader reader : {Reader::NimbraPlayer, Reader::NimbraSettings, Reader::LumetOptions}) {
        EXPECT_EQ(Settings::Read<Settings::ScreenPlayMode>(key, reader), 2);
        EXPECT_EQ(Settings::Read<Settings::ScreenPlayCount>(key, reader), 1);
    }
    EXPECT_FALSE(Settings::Read<Settings::ShowLumet>(key, Reader::LumetStart));
    EXPECT_TRUE(Settings::Read<Settings::AlarmClock>(key, Reader::LumetStart)) << "any non-zero";
    EXPECT_EQ(Settings::Read<Settings::ClockMusicFile>(key, Reader::LumetStart),
              QStringLiteral("/m/noon.mp3"));
}

// One value of the wrong type costs only itself: it is named, its reader's
// default stands in, and the next value still reads.
TEST_F(SettingsTable, aValueOfTheWrongTypeIsReportedByNameAndCountsAsAbsent)
{
    TRegistry& key = open("\"ScreenPlayCount\"=\"two\"\r\n\"ScreenPlayTime\"=dword:00000007");
    QStringList reported;
    const Settings::Report report = [&](const QString& message) { reported.append(message); };

    EXPECT_EQ(
        Settings::ReadOrReport<Settings::ScreenPlayCount>(key, Reader::NimbraSettings, report), 2);
    EXPECT_EQ(Settings::ReadOrReport<Settings::ScreenPlayTime>(key, Reader::NimbraSettings, report),
              7);
    EXPECT_EQ(reported, QStringList{QStringLiteral("Invalid data type for 'ScreenPlayCount'")});
    EXPECT_THROW(Settings::Read<Settings::ScreenPlayCount>(key, Reader::NimbraPlayer),
                 ERegistryException);
}

struct ShownCase
{
    const char* what;
    int (*shown)(int);
    int stored;
    int expected;
};

class SettingsShown : public ::testing::TestWithParam<ShownCase>
{
};

// How the dialogs show a stored value outside the ones they offer.
TEST_P(SettingsShown, aValueOutsideTheOfferedOnesShowsAsTheDescribedOne)
{
    EXPECT_EQ(GetParam().shown(GetParam().stored), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, SettingsShown,
    ::testing::Values(ShownCase{"lumet_mode_random", &Settings::LumetPlayMode::value, 2, 2},
                      ShownCase{"lumet_mode_zero", &Settings::LumetPlayMode::value, 0, 3},
                      ShownCase{"saver_mode_order", &Settings::ScreenPlayMode::value, 1, 1},
                      ShownCase{"saver_mode_nine", &Settings::ScreenPlayMode::value, 9, 3},
                      ShownCase{"restore_keys", &Settings::ScreenRestore::value, 1, 1},
                      ShownCase{"restore_zero", &Settings::ScreenRestore::value, 0, 2},
                      ShownCase{"count_one", &Settings::ScreenPlayCount::value, 1, 1},
                      ShownCase{"count_minus", &Settings::ScreenPlayCount::value, -1, 2},
                      ShownCase{"sound_ring", &Settings::ClockSound::value, 2, 2},
                      ShownCase{"sound_four", &Settings::ClockSound::value, 4, 3}),
    caseName<ShownCase>);

TEST(SettingsPlayTime, eachDialogShowsAStoredValueOutsideItsRangeAsTheNearestEnd)
{
    using Settings::ScreenPlayTime;
    EXPECT_EQ(ScreenPlayTime::value(Reader::LumetOptions, 50), 50);
    EXPECT_EQ(ScreenPlayTime::value(Reader::NimbraSettings, 50), 10);
    EXPECT_EQ(ScreenPlayTime::value(Reader::LumetOptions, 0), 0);
    EXPECT_EQ(ScreenPlayTime::value(Reader::NimbraSettings, 0), 1);
    EXPECT_EQ(ScreenPlayTime::value(Reader::LumetOptions, 101), 100);
}

TEST_F(SettingsTable, writesStoreEachValueWithItsType)
{
    TRegistry& key = open(QByteArray());
    key.BeginBatch();
    Settings::Write<Settings::AlarmClock>(key, true);
    Settings::Write<Settings::ClockDingIndex>(key, -1);
    Settings::Write<Settings::ClockMusicFile>(key, QStringLiteral("/m/a.mp3"));
    key.CommitBatch();
    EXPECT_EQ(m_storage.content.toStdString(),
              "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Lumet]\r\n"
              "\"AlarmClock\"=dword:00000001\r\n"
              "\"ClockDingIndex\"=dword:ffffffff\r\n"
              "\"ClockMusicFile\"=\"/m/a.mp3\"\r\n\r\n");
}

} // namespace
