// SPDX-License-Identifier: GPL-3.0-or-later
// The player inside a screen-saver host: which window the command line
// names, the list played by the player's rules, and what is stored at the end.
#include "nimbra/HackPlayer.h"
#include "FakeShockwaveFlash.h"
#include "platform/fake/FakeHostWindow.h"
#include "platform/fake/FakeRegistryStorage.h"
#include "shared/SettingsKeys.h"
#include "support/CaseName.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Tests HackPlayer from choosing its window to storing the last movie. The HackTarget cases call
// targetOf alone. The HackPlayerRun tests build a player on fake services, with the settings as
// registry text and the list in a temporary file. They store the settings, start in the fake host
// window, then act as Flash player and timers themselves by calling loaded, playTimeUp, watchEnd
// or watchHost, so no test waits for real time. Where storing matters, finish comes last and the
// registry text is compared.
constexpr quint64 kRoot = 0x1e2;

struct TargetCase
{
    const char* what;
    QStringList arguments;
    const char* saverWindow;
    std::optional<quint64> window; // nullopt: no target
    // Compared only when a target is expected.
    bool storesMovie;
};

class HackTarget : public ::testing::TestWithParam<TargetCase>
{
};

TEST_P(HackTarget, isReadFromTheCommandLineAndTheHostsVariable)
{
    const TargetCase& c = GetParam();
    const std::optional<HackPlayer::Target> target =
        HackPlayer::targetOf(c.arguments, QString::fromLatin1(c.saverWindow), kRoot);
    // Both sides must agree on whether there is a target before either is dereferenced; if both
    // are empty, the test ends here.
    ASSERT_EQ(target.has_value(), c.window.has_value());
    if (!target)
        return;
    EXPECT_EQ(target->window, *c.window);
    EXPECT_EQ(target->storesMovie, c.storesMovie);
}

// With -root, an empty variable gives the root window and a number in it, hex or decimal, replaces
// that: 0x2a00007 and 44040199 are the same window. A variable that is no number gives no target,
// with no fallback to the root. With -window-id the variable is ignored and the movie is not
// stored. The id must be a whole number other than zero, so "12ab" is refused and not read as 12.
INSTANTIATE_TEST_SUITE_P(
    Arguments, HackTarget,
    ::testing::Values(
        TargetCase{"root", {QStringLiteral("-root")}, "", kRoot, true},
        TargetCase{
            "root_in_saver_window_hex", {QStringLiteral("-root")}, "0x2a00007", 0x2a00007, true},
        TargetCase{
            "root_in_saver_window_decimal", {QStringLiteral("-root")}, "44040199", 44040199, true},
        TargetCase{"root_with_bad_saver_window", {QStringLiteral("-root")}, "window", {}, false},
        TargetCase{"window_id_hex",
                   {QStringLiteral("-window-id"), QStringLiteral("0x400007")},
                   "0x2a00007",
                   0x400007,
                   false},
        TargetCase{"window_id_decimal",
                   {QStringLiteral("-window-id"), QStringLiteral("4194311")},
                   "",
                   4194311,
                   false},
        TargetCase{"window_id_missing", {QStringLiteral("-window-id")}, "", {}, false},
        TargetCase{"window_id_not_a_number",
                   {QStringLiteral("-window-id"), QStringLiteral("main")},
                   "",
                   {},
                   false},
        TargetCase{
            "window_id_zero", {QStringLiteral("-window-id"), QStringLiteral("0")}, "", {}, false},
        TargetCase{"window_id_trailing_junk",
                   {QStringLiteral("-window-id"), QStringLiteral("12ab")},
                   "",
                   {},
                   false}),
    caseName<TargetCase>);

// The one window the fake host knows; any other id counts as missing.
constexpr quint64 kHost = 0x400007;

class HackPlayerRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_hosts.windows[kHost] = {QSize(320, 240), true};
        m_listFile = m_dir.filePath(QStringLiteral("ScreenSaver.lit"));
        m_movies = {QStringLiteral("/m/a.swf"), QStringLiteral("/m/b.swf"),
                    QStringLiteral("/m/c.swf")};
        // Closed at the end of SetUp, so the list is fully on disk before a player reads it.
        QFile list(m_listFile);
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write(m_movies.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    }

    // Replaces the whole registry text. Values are joined by CR LF, with none after the last, as
    // it is added here.
    void storeSettings(const QByteArray& values)
    {
        m_storage.content =
            "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Lumet]\r\n" + values + "\r\n";
    }

    // Reads back through TRegistry, as opposed to searching the text. A key that does not open
    // gives empty text.
    QString storedMovie()
    {
        TRegistry key(RegistryBackends{&m_storage, nullptr, nullptr});
        key.SetRootKey(RootKey::LocalMachine);
        return key.OpenKey(SettingsKeys::LumetKey, false)
                   ? key.ReadString(SettingsKeys::ScreenSaverFile)
                   : QString();
    }

    std::unique_ptr<HackPlayer> makePlayer()
    {
        HackPlayerServices s;
        s.registry.storage = &m_storage;
        s.hosts = &m_hosts;
        s.listFile = m_listFile;
        // The returned pointer hands the fake to the HackPlayer, while m_player keeps a plain one
        // for the test. It is valid only as long as the HackPlayer keeps its player, and stays
        // null if no player was ever loaded.
        s.loadPlayer = [this](QWidget* parent, QString*) -> std::unique_ptr<TShockwaveFlash> {
            auto player = std::make_unique<FakeShockwaveFlash>(parent);
            m_player = player.get();
            return player;
        };
        s.reportError = [this](const QString& line) { m_lines.append(line); };
        // The movie paths are not on disk, so each one counts as present unless a test lists it in
        // m_missing.
        s.fileExists = [this](const QString& path) { return !m_missing.contains(path); };
        // A fixed clock, so nothing that depends on the time varies between runs.
        s.seconds = [] { return qint64(7); };
        return std::make_unique<HackPlayer>(std::move(s));
    }

    // Starts in the host window and lets the window's first turn pass, after
    // which the player is loaded.
    std::unique_ptr<HackPlayer> startIn(bool storesMovie)
    {
        auto player = makePlayer();
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(player->start({kHost, storesMovie}));
        QCoreApplication::processEvents();
        return player;
    }

    QTemporaryDir m_dir;
    QString m_listFile;
    QStringList m_movies;
    QStringList m_missing;
    FakeRegistryStorage m_storage;
    FakeHostWindow m_hosts;
    FakeShockwaveFlash* m_player = nullptr;
    QStringList m_lines;
};

TEST_F(HackPlayerRun, rootPlaysOnInOrderAndStoresTheMovieAtItsEnd)
{
    storeSettings("\"ApplicationDir\"=\"/opt/lumet/\"\r\n\"ScreenSaverFile\"=\"/m/b.swf\"\r\n"
                  "\"ScreenPlayMode\"=dword:00000001\r\n\"ScreenPlayCount\"=dword:00000002\r\n"
                  "\"ScreenPlayTime\"=dword:00000001");
    auto hack = startIn(true);

    ASSERT_NE(m_player, nullptr);
    EXPECT_EQ(hack->size(), QSize(320, 240));
    EXPECT_EQ(m_player->geometry(), QRect(0, 0, 320, 240));
    EXPECT_EQ(m_hosts.embedded.size(), 1);
    EXPECT_FALSE(m_player->menu);
    // Play goes on after the stored movie: "/m/b.swf" was stored, so "/m/c.swf" comes first.
    EXPECT_EQ(m_player->movies, QStringList{QStringLiteral("/m/c.swf")});

    // A short movie plays for the minutes, then the next one in order.
    m_player->loaded(50);
    EXPECT_TRUE(m_player->loop);
    ASSERT_TRUE(hack->playTime.isActive());
    EXPECT_EQ(hack->playTime.interval(), 60000);
    hack->playTimeUp();
    // "/m/c.swf" is the last of three, so the order wraps round to the first.
    EXPECT_EQ(m_player->movies.last(), QStringLiteral("/m/a.swf"));

    // A long one plays to its last frame; one that stopped early is resumed.
    m_player->loaded(51);
    EXPECT_FALSE(m_player->loop);
    ASSERT_TRUE(hack->endWatch.isActive());
    m_player->playing = false;
    // Frame 20 of 51 is not the end, so the stopped movie must be played on and not replaced.
    m_player->frameNum = 20;
    hack->watchEnd();
    EXPECT_EQ(m_player->playCalls, 1);
    m_player->playing = false;
    // Frames count from 0, so 50 is the last of 51 and the next movie is due.
    m_player->frameNum = 50;
    hack->watchEnd();
    EXPECT_EQ(m_player->movies.last(), QStringLiteral("/m/b.swf"));

    // Attached just before stop, so the count covers this call alone.
    QSignalSpy ended(hack.get(), &HackPlayer::ended);
    hack->stop();
    EXPECT_EQ(ended.size(), 1);
    hack->finish();
    EXPECT_EQ(storedMovie(), QStringLiteral("/m/b.swf"));
    EXPECT_TRUE(m_lines.isEmpty()) << m_lines.join(u'|').toStdString();
}

TEST_F(HackPlayerRun, aWindowIdRunStoresNothing)
{
    storeSettings("\"ApplicationDir\"=\"/opt/lumet/\"\r\n\"ScreenSaverFile\"=\"/m/b.swf\"\r\n"
                  "\"ScreenPlayMode\"=dword:00000001");
    // The text storeSettings produces, written out in full.
    const QByteArray before = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Lumet]\r\n"
                              "\"ApplicationDir\"=\"/opt/lumet/\"\r\n\"ScreenSaverFile\"=\"/m/b."
                              "swf\"\r\n\"ScreenPlayMode\"=dword:00000001\r\n";
    auto hack = startIn(false);
    ASSERT_NE(m_player, nullptr);
    EXPECT_EQ(m_player->movies, QStringList{QStringLiteral("/m/c.swf")});
    hack->finish();
    // Comparing the whole text catches a change to any value, not just to the stored movie.
    EXPECT_EQ(m_storage.content, before);
}

TEST_F(HackPlayerRun, oneMoviePerRunLoopsIt)
{
    storeSettings("\"ApplicationDir\"=\"/opt/lumet/\"\r\n\"ScreenSaverFile\"=\"/m/a.swf\"\r\n"
                  "\"ScreenPlayMode\"=dword:00000003\r\n\"ScreenPlayCount\"=dword:00000001");
    auto hack = startIn(true);
    ASSERT_NE(m_player, nullptr);
    m_player->loaded(200);
    // A play count of 1 stays with the stored movie itself and does not move on to the next. It
    // loops even at 200 frames, where a longer run would play to the end once, and needs no play
    // timer.
    EXPECT_EQ(m_player->movies, QStringList{QStringLiteral("/m/a.swf")});
    EXPECT_TRUE(m_player->loop);
    EXPECT_FALSE(hack->playTime.isActive());
}

struct BlackCase
{
    const char* what;
    QByteArray settings;
    bool listMissing;
    // May hold %1, which the test fills with the path of the list file.
    const char* line;
};

class HackPlayerBlack : public HackPlayerRun, public ::testing::WithParamInterface<BlackCase>
{
};

TEST_P(HackPlayerBlack, leavesTheWindowBlackAndSaysOneLine)
{
    storeSettings(GetParam().settings);
    if (GetParam().listMissing) {
        ASSERT_TRUE(QFile::remove(m_listFile));
    }
    // Taken after the settings are stored, to show that finish writes nothing even though the run
    // was started as one that stores its movie.
    const QByteArray before = m_storage.content;
    auto hack = startIn(true);

    EXPECT_TRUE(hack->isVisible());
    // Still null because the loadPlayer service was never called.
    EXPECT_EQ(m_player, nullptr);
    ASSERT_EQ(m_lines.size(), 1);
    EXPECT_EQ(m_lines[0], QString::fromUtf8(GetParam().line).arg(m_listFile));
    hack->finish();
    EXPECT_EQ(m_storage.content, before);
}

// Three ways to fail before a movie is chosen: a setting that must exist is absent, the list file
// is gone, or a value holds text where a number is needed. Each ends in a single reported line.
INSTANTIATE_TEST_SUITE_P(
    Problems, HackPlayerBlack,
    ::testing::Values(
        BlackCase{"no_application_dir", "\"ScreenSaverFile\"=\"/m/a.swf\"", false,
                  "You can't start Nimbra unless you run Lumet once at least."},
        BlackCase{"no_list",
                  "\"ApplicationDir\"=\"/opt/lumet/\"\r\n\"ScreenSaverFile\"=\"/m/a.swf\"", true,
                  "Cannot open file %1"},
        BlackCase{"wrong_typed_value",
                  "\"ApplicationDir\"=\"/opt/lumet/\"\r\n\"ScreenSaverFile\"=\"/m/a.swf\"\r\n"
                  "\"ScreenPlayMode\"=\"order\"",
                  false, "Invalid data type for 'ScreenPlayMode'"}),
    caseName<BlackCase>);

TEST_F(HackPlayerRun, aMissingMovieIsSkipped)
{
    storeSettings("\"ApplicationDir\"=\"/opt/lumet/\"\r\n\"ScreenSaverFile\"=\"/m/a.swf\"\r\n"
                  "\"ScreenPlayMode\"=dword:00000001");
    // The stored movie is "/m/a.swf", so "/m/b.swf" would be next; as it is missing, the search
    // goes on to "/m/c.swf".
    m_missing = {QStringLiteral("/m/b.swf")};
    auto hack = startIn(true);
    ASSERT_NE(m_player, nullptr);
    EXPECT_EQ(m_player->movies, QStringList{QStringLiteral("/m/c.swf")});
}

TEST_F(HackPlayerRun, aMovieThatCannotPlayCountsAsPlayedAtOnce)
{
    storeSettings("\"ApplicationDir\"=\"/opt/lumet/\"\r\n\"ScreenSaverFile\"=\"/m/a.swf\"\r\n"
                  "\"ScreenPlayMode\"=dword:00000001\r\n\"ScreenPlayCount\"=dword:00000002");
    auto hack = startIn(true);
    ASSERT_NE(m_player, nullptr);
    m_player->failed();
    EXPECT_EQ(m_player->movies,
              (QStringList{QStringLiteral("/m/b.swf"), QStringLiteral("/m/c.swf")}));
    m_player->loaded(10);
    EXPECT_TRUE(hack->playTime.isActive());
    hack->playTimeUp();
    m_player->loaded(10);
    hack->playTimeUp();
    // b is not tried again this run.
    EXPECT_EQ(m_player->movies.mid(2),
              (QStringList{QStringLiteral("/m/a.swf"), QStringLiteral("/m/c.swf")}));
    hack->finish();
    EXPECT_EQ(storedMovie(), QStringLiteral("/m/c.swf"));
}

TEST_F(HackPlayerRun, followsTheHostAndEndsWithIt)
{
    storeSettings("\"ApplicationDir\"=\"/opt/lumet/\"\r\n\"ScreenSaverFile\"=\"/m/a.swf\"");
    auto hack = startIn(true);
    QSignalSpy ended(hack.get(), &HackPlayer::ended);

    // Only the fake's record changes here; the player learns of it when watchHost looks again.
    m_hosts.windows[kHost].size = QSize(640, 480);
    hack->watchHost();
    EXPECT_EQ(hack->size(), QSize(640, 480));
    EXPECT_EQ(m_player->geometry(), QRect(0, 0, 640, 480));

    // A host window that is gone ends the run: the signal comes once and the player's own window
    // is hidden.
    m_hosts.windows.remove(kHost);
    hack->watchHost();
    EXPECT_EQ(ended.size(), 1);
    EXPECT_FALSE(hack->isVisible());
}

TEST_F(HackPlayerRun, aWindowThatDoesNotExistShowsNothing)
{
    storeSettings("\"ApplicationDir\"=\"/opt/lumet/\"\r\n\"ScreenSaverFile\"=\"/m/a.swf\"");
    const QByteArray before = m_storage.content;
    // startIn is not used because it expects start to succeed.
    auto hack = makePlayer();
    EXPECT_FALSE(hack->start({kHost + 1, true}));
    // Gives anything that start might have queued a chance to run, so the checks below also cover
    // delayed loading.
    QCoreApplication::processEvents();
    EXPECT_FALSE(hack->isVisible());
    EXPECT_EQ(m_player, nullptr);
    // After a failed start there is no movie to store, so finish must leave the registry as it
    // was.
    hack->finish();
    EXPECT_EQ(m_storage.content, before);
}

} // namespace
