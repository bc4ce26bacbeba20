// SPDX-License-Identifier: GPL-3.0-or-later
// The hourly chime: the strike count, the three sound kinds, and one chime
// per full hour however the one-second ticks fall.
#include "FakeSound.h"
#include "SoundSystem.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeMessageBox.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// Fixed day that at() builds on, so no case depends on the date the tests run.
const QDate kDay(2026, 3, 14);

// Builds a time on kDay, or dayOffset days after it. The text has to match HH:mm:ss.zzz in full,
// milliseconds included, or QTime::fromString returns an invalid time. at("00:00:00.500", 1) is
// half a second past midnight on 15 March.
QDateTime at(const char* hhmmsszzz, int dayOffset = 0)
{
    return QDateTime(kDay.addDays(dayOffset), QTime::fromString(QString::fromLatin1(hhmmsszzz),
                                                                QStringLiteral("HH:mm:ss.zzz")));
}

// Drives the chime by hand: a test sets the fake clock, calls the timer handler itself and reads
// the log of the fake sound libraries. No real timer runs, so the spacing of the ticks is exactly
// what the test gives.
class HourlyChimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The log outlives a single test, so entries of an earlier one have to go first.
        fakesound::log().clear();
        fakesound::installSoundLibrary(loader);
        fakesound::installPlugins(loader);
        ASSERT_TRUE(sound.loadPlugins(0));
        // Loading the plug-ins writes log entries of its own. Clearing again leaves only what the
        // chime causes.
        fakesound::log().clear();
        settings.AlarmClock = true;
        // With kind 1 and ding 0, a chime at 14:00 logs "PlayDing 0 2": the index, then the strike
        // count.
        settings.ClockSound = 1;
        settings.ClockDingIndex = 0;
        apply();
    }

    // A test that changes settings has to call this afterwards to hand them to the chime.
    void apply() { sound.chime().setSettings(settings); }

    // The clock is set before the handler runs, because the handler takes no time argument and
    // gets it from the clock.
    void tickAt(const QDateTime& time)
    {
        clock.current = time;
        sound.chime().Timer1Timer();
    }

    FakeLibraryLoader loader;
    FakeMessageBox messages;
    FakeClock clock;
    // Built from the three fakes, so it has to be declared after them. Members are destroyed in
    // reverse order, so it also goes before them.
    SoundSystem sound{loader, messages, clock};
    ClockSettings settings;
};

TEST_F(HourlyChimeTest, StrikeCountFollowsTheTwelveHourDial)
{
    // Hours 0 and 12 both strike twelve; the others strike hour % 12, so 13 gives 1 and 23 gives
    // 11.
    const int expected[24] = {12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                              12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    for (int hour = 0; hour < 24; ++hour)
        EXPECT_EQ(HourlyChime::strikeCount(hour), expected[hour]) << hour;
}

TEST_F(HourlyChimeTest, SingleTicksChimeOnlyOnMinuteZeroSecondZero)
{
    // With no earlier tick to compare with, the time alone decides. 01:00:00.999 is still within
    // second 0 and chimes; 14:00:01.000 is just past it and stays silent.
    const struct
    {
        const char* time;
        const char* expected; // empty: silent
    } cases[] = {
        {"00:00:00.000", "PlayDing 0 12"},
        {"12:00:00.000", "PlayDing 0 12"},
        {"13:00:00.000", "PlayDing 0 1"},
        {"23:00:00.000", "PlayDing 0 11"},
        {"01:00:00.999", "PlayDing 0 1"},
        {"14:00:01.000", ""},
        {"14:59:00.000", ""},
        {"14:01:00.000", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        fakesound::log().clear();
        HourlyChime chime(sound, clock); // a chime that has seen no tick before
        chime.setSettings(settings);
        clock.current = at(c.time);
        chime.Timer1Timer();
        // An empty expected text means an empty log, not a log holding one empty entry.
        EXPECT_EQ(fakesound::log(), *c.expected ? QStringList{c.expected} : QStringList());
    }
}

TEST_F(HourlyChimeTest, ChimeOffSoundsNothing)
{
    settings.AlarmClock = false;
    apply();
    // This tick would log "PlayDing 0 2" with the chime on, so the switch alone accounts for the
    // silence.
    tickAt(at("14:00:00.000"));
    EXPECT_TRUE(fakesound::log().isEmpty());
}

TEST_F(HourlyChimeTest, SoundKindDecidesWhatPlays)
{
    // The music files have to exist, though empty ones will do: the last case names a file that
    // was never made and expects no sound. The upper-case ending checks that the extension is
    // matched without regard to case.
    QTemporaryDir dir;
    const QString mp3 = dir.filePath(QStringLiteral("chime.MP3"));
    const QString wav = dir.filePath(QStringLiteral("chime.wav"));
    for (const QString& path : {mp3, wav}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Kind 1 uses the ding index, kind 2 the ring index, and the other values tried (0, 3 and 7)
    // the music file. For a music file the extension then picks the input plug-in or PlayWave.
    // Every row fills in the fields it should not use as well, so a wrong choice shows in the log.
    const struct
    {
        int sound;
        int ding;
        int ring;
        QString music;
        QStringList expected;
    } cases[] = {
        {1, 3, 5, mp3, {"PlayDing 3 2"}},
        // An empty ding list leaves the index at -1; it goes through unchanged.
        {1, -1, 5, mp3, {"PlayDing -1 2"}},
        {2, 3, 5, mp3, {"PlayRing 5"}},
        {2, 3, -1, mp3, {"PlayRing -1"}},
        {3, 3, 5, mp3, {"in.Play " + mp3}},
        {0, 3, 5, wav, {"PlayWave " + wav}},
        {7, 3, 5, mp3, {"in.Play " + mp3}},
        {3, 3, 5, QString(), {}},
        {3, 3, 5, dir.filePath(QStringLiteral("gone.mp3")), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sound << " " << c.music.toStdString());
        fakesound::log().clear();
        settings.ClockSound = c.sound;
        settings.ClockDingIndex = c.ding;
        settings.ClockRingIndex = c.ring;
        settings.ClockMusicFile = c.music;
        apply();
        // Called directly, so neither the clock nor earlier ticks matter. Hour 14 explains the
        // strike count of 2 in the ding rows.
        sound.chime().ChimeHour(14);
        EXPECT_EQ(fakesound::log(), c.expected);
    }
    // Covers the empty path and the missing file too: both are skipped without a message.
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(HourlyChimeTest, MissingSoundLibraryIsReportedAtEveryFullHour)
{
    // Removed after SetUp, which still takes effect because the library is loaded anew for each
    // sound.
    loader.remove(QStringLiteral("libSound.so"));
    for (int sound : {1, 2}) {
        settings.ClockSound = sound;
        apply();
        messages.shown.clear();
        // The kind doubles as the day offset, so the second round runs a day later and its 14:00
        // is not the hour that already chimed.
        tickAt(at("14:00:00.000", sound));
        tickAt(at("14:00:01.000", sound));
        tickAt(at("15:00:00.000", sound));
        // One message for 14:00 and one for 15:00; the tick at 14:00:01 must add none.
        EXPECT_EQ(messages.shown, QStringList(2, QStringLiteral("Failed to load 'Sound.dll'.")));
    }
}

TEST_F(HourlyChimeTest, MessageShownDuringTheChimeDoesNotLetANestedTickChimeAgain)
{
    loader.remove(QStringLiteral("libSound.so"));
    // Timer ticks keep arriving while the message box is modal.
    messages.onShow = [this](const QString&) {
        // Only the first message starts a nested tick. A chime that did repeat would end with two
        // messages instead of nesting without end.
        if (messages.shown.size() == 1)
            tickAt(clock.current.addMSecs(400));
    };
    // The nested tick lands at 14:00:00.500, still within second 0, so only the chime's memory of
    // this hour can keep it silent. That memory has to be updated before the sound is requested.
    tickAt(at("14:00:00.100"));
    EXPECT_EQ(messages.shown.size(), 1);
}

// One run of ticks, in order, and the whole log it should leave.
struct TickCase
{
    const char* name;
    QList<QDateTime> ticks;
    QStringList expected;
};

// GoogleTest finds this through the argument's namespace and prints the name in place of the raw
// bytes of the struct.
void PrintTo(const TickCase& c, std::ostream* os)
{
    *os << c.name;
}

class HourlyChimeTickTest : public HourlyChimeTest, public ::testing::WithParamInterface<TickCase>
{
};

TEST_P(HourlyChimeTickTest, EachFullHourChimesExactlyOnce)
{
    // All ticks go to the same chime, so each is judged against the ones before it.
    for (const QDateTime& tick : GetParam().ticks)
        tickAt(tick);
    EXPECT_EQ(fakesound::log(), GetParam().expected);
}

// Lists the times from one end to the other, both included. stepMs has to be positive or the loop
// never ends. 13:59:30.500 to 15:00:30.500 in steps of 1000 gives 3661 ticks.
QList<QDateTime> everyMs(const QDateTime& from, const QDateTime& to, int stepMs)
{
    QList<QDateTime> ticks;
    for (QDateTime t = from; t <= to; t = t.addMSecs(stepMs))
        ticks.append(t);
    return ticks;
}

// These rows fix the rule for late ticks: a short jump over second 0 still chimes, a long one does
// not, and an hour that has chimed stays silent even when the clock goes back over it. In the last
// row 12:00:00.250 and 12:00:00.750 both fall in second 0. The table calls at(), which needs kDay,
// so kDay has to stay defined above it.
const TickCase kTicks[] = {
    {"skippedSecondZero", {at("13:59:59.600"), at("14:00:01.100")}, {"PlayDing 0 2"}},
    {"skippedBySeveralSeconds", {at("13:59:58.000"), at("14:00:04.000")}, {"PlayDing 0 2"}},
    {"twoTicksInSecondZero", {at("14:00:00.050"), at("14:00:00.950")}, {"PlayDing 0 2"}},
    {"skippedThenLateTicks",
     {at("13:59:59.900"), at("14:00:01.000"), at("14:00:01.900"), at("14:00:02.900")},
     {"PlayDing 0 2"}},
    {"onTimeThenNextSecond", {at("14:00:00.000"), at("14:00:01.000")}, {"PlayDing 0 2"}},
    {"clockSetBackOverTheHour",
     {at("14:00:00.000"), at("14:00:01.000"), at("13:59:59.000"), at("14:00:00.000")},
     {"PlayDing 0 2"}},
    {"midnightAcrossDays", {at("23:59:59.500"), at("00:00:00.500", 1)}, {"PlayDing 0 12"}},
    // A long silence means the timer was not running: the hour is not caught up.
    {"timerWasOff", {at("13:30:00.000"), at("14:00:05.000")}, {}},
    {"steadyTicksOverTwoHours",
     everyMs(at("13:59:30.500"), at("15:00:30.500"), 1000),
     {"PlayDing 0 2", "PlayDing 0 3"}},
    // A slow timer skips a second now and then.
    {"driftingTicks",
     everyMs(at("13:58:00.000"), at("16:01:00.000"), 1010),
     {"PlayDing 0 2", "PlayDing 0 3", "PlayDing 0 4"}},
    // A timer that fires twice a second.
    {"doubleRateTicks", everyMs(at("11:59:50.250"), at("12:00:10.250"), 500), {"PlayDing 0 12"}},
};

// The row name becomes part of the test name, so it has to be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Sequences, HourlyChimeTickTest, ::testing::ValuesIn(kTicks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HourlyChimeTest, ChimeSwitchedOffOverTheHourDoesNotSoundWhenSwitchedBackOn)
{
    // Gives the chime a tick from before the hour. Without it the late tick would be silent
    // anyway, like the lone ticks outside second 0 above.
    tickAt(at("13:59:30.000"));
    settings.AlarmClock = false;
    apply();
    settings.AlarmClock = true;
    apply(); // in minute 0, 61 s after the last tick it saw
    tickAt(at("14:00:31.000"));
    EXPECT_TRUE(fakesound::log().isEmpty());
}

} // namespace
