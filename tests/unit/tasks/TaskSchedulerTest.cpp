// SPDX-License-Identifier: GPL-3.0-or-later
// The scheduler on a clock the test sets: which ticks run which tasks, in
// which order, and what each action reaches.
#include "lumet/tasks/TaskScheduler.h"
#include "FakeHintWindow.h"
#include "lumet/tasks/AutoTask.h"
#include "lumet/tasks/TaskLine.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakePower.h"
#include "platform/fake/FakeShell.h"
#include "shared/TextListFile.h"
#include "support/CaseName.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// 2026-03-01 is a Sunday.
const QDate kSunday(2026, 3, 1);

// Leaving out seconds and milliseconds gives the very start of the minute, which is when a task is
// due.
QDateTime at(QDate date, int h, int m, int s = 0, int ms = 0)
{
    return QDateTime(date, QTime(h, m, s, ms));
}

// A "Run program" task whose program names it, so the shell's record shows
// which tasks ran.
QString programTask(const QString& name, const QString& cycle, const QString& cycleDay, int hour,
                    int minute, const QString& active = QStringLiteral("1"))
{
    // Nothing is escaped here, so name and cycleDay must hold no comma or backslash. The "/opt/"
    // prefix is what ran() cuts off again to get the name back.
    return JoinTaskFields({active, "3", name, cycle, cycleDay, QString::number(hour),
                           QString::number(minute), "/opt/" + name, ""});
}

QString hintTask(const QString& text, int hour, int minute, const QString& sound = {})
{
    // The text may hold line breaks and commas and is escaped. The sound goes in as it is, so it
    // has to be a plain reference such as "_2".
    return JoinTaskFields({"1", "5", "Hint", "1", "", QString::number(hour),
                           QString::number(minute), EscapeTaskText(text), sound});
}

class TaskSchedulerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The hint window writes into the same list as the sound and the modal step below, so one
        // comparison can check the order across all three.
        hint.events = &events;
        TaskSchedulerServices services;
        services.clock = &clock;
        services.shell = &shell;
        services.power = &power;
        services.hint = &hint;
        services.playSoundReference = [this](const QString& reference) {
            events.append(QStringLiteral("sound:") + reference);
        };
        // The switch is asked through a function, so a test can change startTask after the
        // scheduler is built and the next tick sees it.
        services.taskTimerOn = [this] { return startTask; };
        // Stands in for the program's modal step: commands are off exactly while the step runs,
        // and both changes are recorded. What the step does therefore appears between "commands
        // off" and "commands on".
        services.runModalStep = [this](const std::function<void()>& step) {
            commandsEnabled = false;
            events.append(QStringLiteral("commands off"));
            step();
            commandsEnabled = true;
            events.append(QStringLiteral("commands on"));
        };
        scheduler = std::make_unique<TaskScheduler>(std::move(services));
        scheduler->setTable(&table);
    }

    // Lines go through a real file, so the table is filled by its own loading code. It is cleared
    // first so that no task from an earlier load can remain.
    void load(const QStringList& lines)
    {
        const QString path = m_dir.filePath(QStringLiteral("Tasks.lit"));
        SaveTextList(path, lines);
        table.Clear();
        table.LoadFromFile(path);
    }

    // The clock must be set before the tick, because the tick takes its time from it. Tests also
    // call this from hint.onShow, which enters the scheduler again while an outer tick is still
    // running.
    void tickAt(const QDateTime& when)
    {
        clock.current = when;
        scheduler->Timer2Timer();
    }

    // Drops the five characters of "/opt/", so "/opt/t" gives "t". It suits paths made by
    // programTask; a test with another path compares shell.opened itself.
    QStringList ran() const
    {
        QStringList names;
        for (const QString& path : shell.opened)
            names.append(path.mid(5));
        return names;
    }

    QTemporaryDir m_dir;
    FakeClock clock;
    FakeShell shell;
    FakePower power;
    FakeHintWindow hint;
    QStringList events;
    bool startTask = true;
    bool commandsEnabled = true;
    TAutoTask table;
    // Declared last and so destroyed first, while the clock, services and table it holds pointers
    // to still exist.
    std::unique_ptr<TaskScheduler> scheduler;
};

// --- which tick runs which task ---

struct Due
{
    const char* what;
    QString task;
    // The one tick the scheduler gets in this test. With no earlier tick to compare with, second 1
    // is already too late, as the row daily_later_second_first_tick shows.
    QDateTime tick;
    bool runs;
};

void PrintTo(const Due& c, std::ostream* os)
{
    *os << c.what;
}

class TaskDue : public TaskSchedulerTest, public ::testing::WithParamInterface<Due>
{
};

TEST_P(TaskDue, runsExactlyInItsMinute)
{
    load({GetParam().task});
    tickAt(GetParam().tick);
    EXPECT_EQ(ran(), GetParam().runs ? QStringList{QStringLiteral("t")} : QStringList{});
    EXPECT_TRUE(power.requests.isEmpty());
    EXPECT_TRUE(hint.texts.isEmpty());
}

// April has no 31st, so a monthly task for day 31 must neither fall back to the 30th nor carry
// over to 1 May.
const QDate kApril30(2026, 4, 30);
const QDate kMarch31(2026, 3, 31);

// Weekdays run from 0 for Sunday to 6 for Saturday, whereas QDate::dayOfWeek() gives Sunday as 7,
// so a direct comparison would miss it. Some broken rows tick where a careless reading would
// match: hour 25 is tried at 01:05, where it would land if wrapped, and the line without hour or
// minute is tried at 00:00, where missing numbers taken as zero would make it due.
INSTANTIATE_TEST_SUITE_P(
    Cycles, TaskDue,
    ::testing::Values(
        Due{"daily_at_its_second_0", programTask("t", "1", "", 7, 5), at(kSunday, 7, 5), true},
        Due{"daily_other_minute", programTask("t", "1", "", 7, 5), at(kSunday, 7, 6), false},
        Due{"daily_other_hour", programTask("t", "1", "", 7, 5), at(kSunday, 19, 5), false},
        Due{"daily_later_second_first_tick", programTask("t", "1", "", 7, 5), at(kSunday, 7, 5, 1),
            false},
        Due{"weekly_0_on_sunday", programTask("t", "2", "0", 7, 5), at(kSunday, 7, 5), true},
        Due{"weekly_0_on_monday", programTask("t", "2", "0", 7, 5), at(kSunday.addDays(1), 7, 5),
            false},
        Due{"weekly_0_on_saturday", programTask("t", "2", "0", 7, 5), at(kSunday.addDays(-1), 7, 5),
            false},
        Due{"weekly_6_on_saturday", programTask("t", "2", "6", 7, 5), at(kSunday.addDays(-1), 7, 5),
            true},
        Due{"weekly_6_on_sunday", programTask("t", "2", "6", 7, 5), at(kSunday, 7, 5), false},
        Due{"monthly_31_on_march_31", programTask("t", "3", "31", 7, 5), at(kMarch31, 7, 5), true},
        Due{"monthly_31_not_on_april_30", programTask("t", "3", "31", 7, 5), at(kApril30, 7, 5),
            false},
        Due{"monthly_31_not_on_may_1", programTask("t", "3", "31", 7, 5),
            at(kApril30.addDays(1), 7, 5), false},
        Due{"assigned_today", programTask("t", "4", ShortDateText(kApril30), 7, 5),
            at(kApril30, 7, 5), true},
        Due{"assigned_other_day", programTask("t", "4", ShortDateText(kApril30), 7, 5),
            at(kApril30.addDays(1), 7, 5), false},
        Due{"assigned_in_another_format", programTask("t", "4", "2026-04-30 (old)", 7, 5),
            at(kApril30, 7, 5), false},
        Due{"inactive", programTask("t", "1", "", 7, 5, "0"), at(kSunday, 7, 5), false},
        Due{"midnight", programTask("t", "1", "", 0, 0), at(kSunday, 0, 0), true},
        // Hand-edited lines run nothing.
        Due{"cycle_0", programTask("t", "0", "", 7, 5), at(kSunday, 7, 5), false},
        Due{"cycle_5", programTask("t", "5", "", 7, 5), at(kSunday, 7, 5), false},
        Due{"hour_25", programTask("t", "1", "", 25, 5), at(kSunday, 1, 5), false},
        Due{"letters_in_hour", "1,3,t,1,,7a,5,/opt/t,", at(kSunday, 7, 5), false},
        Due{"letters_in_weekday", programTask("t", "2", "Sun", 7, 5), at(kSunday, 7, 5), false},
        Due{"empty_weekday", programTask("t", "2", "", 7, 5), at(kSunday, 7, 5), false},
        Due{"fewer_fields", "1,3,t,1", at(kSunday, 0, 0), false},
        Due{"trailing_backslash", "1,3,t,1,,7,5,/opt/t,\\", at(kSunday, 7, 5), true}),
    caseName<Due>);

TEST_F(TaskSchedulerTest, handEditedActionsRunNothing)
{
    // Four lines have an action that is out of range, not a number or missing, and the last stops
    // after the action. The fifth is due at 7:05 with an empty path and a lone backslash as its
    // sound.
    load({"1,9,t,1,,7,5,/opt/t,", "1,x,t,1,,7,5,/opt/t,", "1,,t,1,,7,5,/opt/t,",
          "1,0,t,1,,7,5,/opt/t,", "1,3,t,1,,7,5,,\\", "1,5"});
    tickAt(at(kSunday, 7, 5));
    // The short line "1,5" has no cycle, hour or minute. At midnight it would come due if missing
    // numbers counted as zero.
    tickAt(at(kSunday, 0, 0).addDays(1));
    EXPECT_TRUE(power.requests.isEmpty());
    EXPECT_TRUE(hint.texts.isEmpty());
    EXPECT_TRUE(events.isEmpty());
    // The one well-formed program line with an empty path is handed on; the
    // shell refuses it.
    EXPECT_EQ(shell.opened, QStringList{QString()});
}

// --- the once-a-minute guard ---

struct Ticks
{
    const char* what;
    // Sent in this order to one scheduler, so what it remembers from a tick affects the next.
    QList<QDateTime> ticks;
    int runs;
};

void PrintTo(const Ticks& c, std::ostream* os)
{
    *os << c.what;
}

class TickSequence : public TaskSchedulerTest, public ::testing::WithParamInterface<Ticks>
{
};

TEST_P(TickSequence, examinesEachMinuteOnce)
{
    load({programTask("t", "1", "", 7, 5)});
    for (const QDateTime& tick : GetParam().ticks)
        tickAt(tick);
    EXPECT_EQ(shell.opened.size(), GetParam().runs);
}

// A tick slightly past second 0 still counts if the tick before it fell in the previous minute:
// 7:04:00.005 then 7:05:01.500 runs the task, but 7:05:03 is too late. An early tick at
// 7:04:59.998 must not use up minute 7:05. Setting the clock back runs 7:05 twice, so the guard
// compares with the last minute seen and keeps no list of past ones.
INSTANTIATE_TEST_SUITE_P(
    Ticks, TickSequence,
    ::testing::Values(
        Ticks{"every_second",
              {at(kSunday, 7, 4, 59), at(kSunday, 7, 5, 0), at(kSunday, 7, 5, 1),
               at(kSunday, 7, 5, 2)},
              1},
        Ticks{"two_ticks_in_second_0",
              {at(kSunday, 7, 5, 0, 3), at(kSunday, 7, 5, 0, 990), at(kSunday, 7, 5, 1, 5)},
              1},
        Ticks{"second_0_skipped",
              {at(kSunday, 7, 4, 59, 995), at(kSunday, 7, 5, 1, 4), at(kSunday, 7, 5, 2, 4)},
              1},
        Ticks{"long_gap_not_made_up", {at(kSunday, 7, 4, 50), at(kSunday, 7, 5, 10)}, 0},
        Ticks{"minute_tick_late", {at(kSunday, 7, 4, 0, 5), at(kSunday, 7, 5, 1, 500)}, 1},
        Ticks{"minute_tick_too_late", {at(kSunday, 7, 4, 0, 5), at(kSunday, 7, 5, 3)}, 0},
        Ticks{"minute_tick_early",
              {at(kSunday, 7, 4, 0, 5), at(kSunday, 7, 4, 59, 998), at(kSunday, 7, 5, 0, 5)},
              1},
        Ticks{"next_day_again", {at(kSunday, 7, 5), at(kSunday.addDays(1), 7, 5)}, 2},
        Ticks{"clock_set_back_a_minute",
              {at(kSunday, 7, 5), at(kSunday, 7, 6), at(kSunday, 7, 5)},
              2}),
    caseName<Ticks>);

TEST_F(TaskSchedulerTest, taskTimerOffRunsNothing)
{
    load({programTask("t", "1", "", 7, 5)});
    startTask = false;
    tickAt(at(kSunday, 7, 5));
    // Switched on within the minute: that minute is over for it.
    startTask = true;
    // Second 1 would still be in time for a minute not yet examined. That nothing runs shows the
    // tick with the switch off had already used the minute up.
    tickAt(at(kSunday, 7, 5, 1));
    EXPECT_TRUE(shell.opened.isEmpty());
}

// --- actions and their order ---

TEST_F(TaskSchedulerTest, actionsReachTheirServices)
{
    // One task a minute from 22:00 to 22:03, so each tick reaches one action. The music path is
    // escaped in the line and must arrive with its comma and backslash restored.
    load({JoinTaskFields({"1", "1", "Off", "1", "", "22", "0", "", ""}),
          JoinTaskFields({"1", "2", "Restart", "1", "", "22", "1", "", ""}),
          JoinTaskFields({"1", "4", "Alarm", "1", "", "22", "2", "_3", ""}),
          JoinTaskFields({"1", "4", "Music", "1", "", "22", "3",
                          EscapeTaskText(QStringLiteral("/m/a, b\\c.mp3")), ""})});
    tickAt(at(kSunday, 22, 0));
    // Turning off is recorded as true and restarting as false.
    EXPECT_EQ(power.requests, QList<bool>{true});
    tickAt(at(kSunday, 22, 1));
    EXPECT_EQ(power.requests, (QList<bool>{true, false}));
    tickAt(at(kSunday, 22, 2));
    tickAt(at(kSunday, 22, 3));
    EXPECT_EQ(events, (QStringList{"sound:_3", "sound:/m/a, b\\c.mp3"}));
    EXPECT_TRUE(hint.texts.isEmpty());
}

TEST_F(TaskSchedulerTest, reminderPlaysItsSoundThenShowsUnderTheModalStep)
{
    load({hintTask(QStringLiteral("Stand up\r\nand stretch"), 9, 30, "_2")});
    hint.onShow = [this] { EXPECT_FALSE(commandsEnabled) << "commands stay on under a reminder"; };
    tickAt(at(kSunday, 9, 30));
    // The sound has to start before the window is shown, because showing blocks until the reminder
    // is closed.
    EXPECT_EQ(events, (QStringList{"text:Stand up\r\nand stretch", "sound:_2", "commands off",
                                   "show", "commands on"}));
    EXPECT_TRUE(commandsEnabled);
}

TEST_F(TaskSchedulerTest, secondTaskOfTheMinuteRunsAfterTheReminderCloses)
{
    load({hintTask(QStringLiteral("first"), 9, 30), programTask("second", "1", "", 9, 30)});
    // onShow runs while the reminder counts as open, so the outer tick is stopped halfway through
    // its task list here. The ticks inside must not pick up "second", which belongs to the outer
    // tick.
    hint.onShow = [this] {
        EXPECT_TRUE(shell.opened.isEmpty()) << "ran while the reminder was up";
        // Later ticks of the same minute run nothing again.
        tickAt(at(kSunday, 9, 30, 1));
        tickAt(at(kSunday, 9, 30, 2));
    };
    tickAt(at(kSunday, 9, 30));
    EXPECT_EQ(ran(), QStringList{QStringLiteral("second")});
    EXPECT_EQ(hint.showings, 1);
}

TEST_F(TaskSchedulerTest, laterMinutesRunWhileAReminderIsUp)
{
    load({hintTask(QStringLiteral("first"), 9, 30), programTask("after", "1", "", 9, 30),
          programTask("next", "1", "", 9, 31), hintTask(QStringLiteral("second"), 9, 31, "_1")});
    QStringList ranMeanwhile;
    hint.onShow = [&] {
        // Goes through the rest of 9:30 second by second. None of these ticks may start "after",
        // which is still waiting behind the reminder.
        for (int s = 1; s < 60; ++s)
            tickAt(at(kSunday, 9, 30, s));
        tickAt(at(kSunday, 9, 31, 0));
        // Copied while the window is still open, since the outer tick adds "after" to the record
        // as soon as it closes.
        ranMeanwhile = ran();
    };
    tickAt(at(kSunday, 9, 30));

    EXPECT_EQ(ranMeanwhile, QStringList{QStringLiteral("next")});
    // The second reminder took the one window's text and played its sound;
    // no second window was stacked on the first.
    EXPECT_EQ(hint.showings, 1);
    EXPECT_EQ(hint.texts, (QStringList{"first", "second"}));
    EXPECT_TRUE(events.contains(QStringLiteral("sound:_1")));
    // The first minute's remaining task ran once the window closed.
    EXPECT_EQ(ran(), (QStringList{"next", "after"}));
}

TEST_F(TaskSchedulerTest, tableGoneWhileAReminderIsUpRunsNothingMore)
{
    load({hintTask(QStringLiteral("first"), 9, 30), programTask("after", "1", "", 9, 30)});
    // Takes the table away in the middle of the outer tick. When the reminder returns, the
    // scheduler must look at its table again before going on to "after".
    hint.onShow = [this] { scheduler->setTable(nullptr); };
    tickAt(at(kSunday, 9, 30));
    EXPECT_TRUE(shell.opened.isEmpty());
}

// --- the tick timer ---

struct TickDelay
{
    const char* what;
    QTime now;
    int delay;
};

void PrintTo(const TickDelay& c, std::ostream* os)
{
    *os << c.what;
}

class TickAlignment : public ::testing::TestWithParam<TickDelay>
{
};

TEST_P(TickAlignment, wakesBeforeTheNextWholeMinuteThenLandsJustAfterIt)
{
    EXPECT_EQ(TaskScheduler::msecsToNextTick(GetParam().now), GetParam().delay);
}

INSTANTIATE_TEST_SUITE_P(Times, TickAlignment,
                         ::testing::Values(TickDelay{"second_59", QTime(7, 4, 59), 900},
                                           TickDelay{"just_after", QTime(7, 5, 0, 1), 59899},
                                           TickDelay{"late", QTime(7, 5, 0, 999), 58901},
                                           TickDelay{"at_the_wake", QTime(7, 5, 59, 900), 101},
                                           TickDelay{"late_wake", QTime(7, 5, 59, 950), 51},
                                           TickDelay{"just_before", QTime(7, 5, 59, 999), 2}),
                         caseName<TickDelay>);

// A real timer: while a reminder's modal loop runs, the driven timer keeps
// ticking and a later minute's task runs before the reminder closes.
TEST_F(TaskSchedulerTest, drivenTimerKeepsTickingUnderAReminder)
{
    load({hintTask(QStringLiteral("first"), 9, 30), programTask("next", "1", "", 9, 31)});
    QTimer timer;
    timer.setInterval(10);
    scheduler->drive(timer);
    QObject::connect(scheduler.get(), &TaskScheduler::ticked, scheduler.get(),
                     [this] { scheduler->Timer2Timer(); });
    EXPECT_EQ(timer.timerType(), Qt::PreciseTimer);

    bool ranUnderReminder = false;
    hint.onShow = [&] {
        // The next minute comes while the reminder is up; the timer is made
        // to fire at once instead of a minute later.
        clock.current = at(kSunday, 9, 31);
        timer.setInterval(10);
        QEventLoop loop;
        QTimer giveUp;
        QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
        giveUp.start(30000);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!shell.opened.isEmpty())
                loop.quit();
        });
        poll.start(10);
        loop.exec();
        ranUnderReminder = !shell.opened.isEmpty();
    };
    clock.current = at(kSunday, 9, 30);
    timer.start();
    QElapsedTimer waited;
    waited.start();
    while (hint.showings == 0 && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(ranUnderReminder);
    EXPECT_EQ(ran(), QStringList{QStringLiteral("next")});
    EXPECT_EQ(timer.interval(), 59900) << "not realigned to the next minute";
}

} // namespace
