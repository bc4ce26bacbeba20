// SPDX-License-Identifier: GPL-3.0-or-later
// The task timer when the wall clock moves under it: the clock set forward or
// back, a new time zone, a sleep, a fall-back night. In each, the first whole
// minute of the new wall clock is examined at its second 0.
#include "SimulatedClock.h"
#include "platform/fake/FakeClockChanges.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

const QTimeZone kBerlin("Europe/Berlin");
const QTimeZone kKolkata("Asia/Kolkata");
// 2026-03-01: winter time in Berlin; 2026-10-25: its fall-back night, 03:00
// summer time becoming 02:00 winter time.
const QDate kWinterDay(2026, 3, 1);
const QDate kFallBackNight(2026, 10, 25);

QDateTime berlin(QDate date, int h, int m, int s = 0)
{
    return QDateTime(date, QTime(h, m, s), kBerlin);
}

struct ClockMove
{
    const char* what;
    QStringList tasks;
    QDateTime start;
    qint64 before; // ms of monotonic time before the change
    std::function<void(SimulatedClock&)> move;
    qint64 after; // ms after it
    QStringList runs;
    std::optional<QDateTime> late = {};
    int lateMs = 0;
};

void PrintTo(const ClockMove& c, std::ostream* os)
{
    *os << c.what;
}

class ClockMoves : public ::testing::TestWithParam<ClockMove>
{
};

TEST_P(ClockMoves, firstWholeMinuteAfterIsExaminedAtItsSecond0)
{
    const ClockMove& c = GetParam();
    ASSERT_TRUE(kBerlin.isValid() && kKolkata.isValid()) << "no time-zone data";
    SimulatedClock sim;
    FakeClockChanges changes;
    sim.late = c.late;
    sim.lateMs = c.lateMs;
    sim.start(c.tasks, c.start, &changes);
    sim.runFor(c.before);
    if (c.move)
        sim.change([&] { c.move(sim); }, [&] { changes.report(); });
    sim.runFor(c.after);
    EXPECT_EQ(sim.shell.runs, c.runs);
}

const QStringList kForward{SimulatedClock::task("skipped", 7, 3),
                           SimulatedClock::task("next", 7, 4), SimulatedClock::task("later", 7, 5)};
const QStringList kBack{SimulatedClock::task("again", 7, 1), SimulatedClock::task("next", 7, 2)};

INSTANTIATE_TEST_SUITE_P(
    Moves, ClockMoves,
    ::testing::Values(
        // 07:02:20 set to 07:03:55.5: 07:03 is not made up for.
        ClockMove{"set_forward_inside_a_minute",
                  kForward,
                  berlin(kWinterDay, 7, 0, 30),
                  110000,
                  [](SimulatedClock& s) { s.jump(95500); },
                  130000,
                  {"next@07:04:00.001 CET", "later@07:05:00.001 CET"}},
        // Set to 07:03:59.95, so close to the minute that no wake-up comes
        // before its tick; a late tick still counts.
        ClockMove{"set_forward_first_tick_late",
                  kForward,
                  berlin(kWinterDay, 7, 0, 30),
                  110000,
                  [](SimulatedClock& s) { s.jump(99950); },
                  130000,
                  {"next@07:04:02.001 CET", "later@07:05:00.001 CET"},
                  berlin(kWinterDay, 7, 4),
                  2000},
        // 07:02:20 set to 07:00:44.5: 07:01 and 07:02 come again.
        ClockMove{"set_back_inside_a_minute",
                  kBack,
                  berlin(kWinterDay, 7, 0, 30),
                  110000,
                  [](SimulatedClock& s) { s.jump(-95500); },
                  90000,
                  {"again@07:01:00.001 CET", "next@07:02:00.001 CET", "again@07:01:00.001 CET",
                   "next@07:02:00.001 CET"}},
        // Set back by a second just after 07:02 was examined: its second 0
        // comes again, as a once-a-second timer would see it.
        ClockMove{"set_back_over_second_0",
                  kBack,
                  berlin(kWinterDay, 7, 1, 30),
                  30400,
                  [](SimulatedClock& s) { s.jump(-1000); },
                  5000,
                  {"next@07:02:00.001 CET", "next@07:02:00.001 CET"}},
        // 07:02:20 in Berlin is 11:32:20 in Kolkata.
        ClockMove{"time_zone_changed",
                  {SimulatedClock::task("berlin", 7, 3), SimulatedClock::task("kolkata", 11, 33)},
                  berlin(kWinterDay, 7, 0, 30),
                  110000,
                  [](SimulatedClock& s) { s.setZone(kKolkata); },
                  60000,
                  {"kolkata@11:33:00.001 IST"}},
        // Asleep from 07:02:20 for 10 min 17.3 s: 07:05 passed in the sleep.
        ClockMove{"resumed",
                  {SimulatedClock::task("asleep", 7, 5), SimulatedClock::task("awake", 7, 13)},
                  berlin(kWinterDay, 7, 0, 30),
                  110000,
                  [](SimulatedClock& s) { s.jump(617300); },
                  60000,
                  {"awake@07:13:00.001 CET"}},
        // 02:00 comes twice; the second time its tick comes late.
        ClockMove{"fall_back_night",
                  {SimulatedClock::task("two", 2, 0), SimulatedClock::task("last", 2, 59)},
                  QDateTime(kFallBackNight, QTime(1, 59, 30), kBerlin),
                  62 * 60000,
                  {},
                  0,
                  {"two@02:00:00.001 CEST", "last@02:59:00.001 CEST", "two@02:00:01.501 CET"},
                  QDateTime::fromMSecsSinceEpoch(
                      QDateTime(kFallBackNight, QTime(1, 0), QTimeZone::utc()).toMSecsSinceEpoch(),
                      kBerlin),
                  1500}),
    caseName<ClockMove>);

} // namespace
