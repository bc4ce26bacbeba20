// SPDX-License-Identifier: GPL-3.0-or-later
#include "lumet/MenuState.h"

#include <gtest/gtest.h>

namespace {

// Checks ComputeMenuState against a table of menu situations, one parameterised test for each row.
// A row pairs a MenuInputs value with the two captions and two timer flags expected for it; the
// shared test body computes the state once and compares it with the row. The row's name is both
// the suffix of the test name and the text printed for a failing parameter, so it has to be unique
// and made of letters, digits or underscores.
struct MenuCase
{
    const char* name;
    MenuInputs in;
    const char* showCaption;
    // Reads "Stop" in exactly those rows where taskTimer is true: startTask with two tasks gives
    // "Stop", startTask with none gives "Start".
    const char* timerCaption;
    bool chime;
    bool taskTimer;
};

// GoogleTest finds this overload by argument-dependent lookup; without it a failing row would be
// shown as the raw bytes of the struct.
void PrintTo(const MenuCase& c, std::ostream* os)
{
    *os << c.name;
}

class MenuStateRules : public ::testing::TestWithParam<MenuCase>
{
};

TEST_P(MenuStateRules, captionsAndTimersFollowTheState)
{
    const MenuCase& c = GetParam();
    const MenuState s = ComputeMenuState(c.in);
    EXPECT_EQ(s.showLumetCaption, QString::fromLatin1(c.showCaption));
    EXPECT_EQ(s.startTimerCaption, QString::fromLatin1(c.timerCaption));
    EXPECT_EQ(s.chimeTimer, c.chime);
    EXPECT_EQ(s.taskTimer, c.taskTimer);
    // Needs no expected column, because the input must come through unchanged: modalStep passes
    // false and expects false here.
    EXPECT_EQ(s.commandsEnabled, c.in.commandsEnabled);
}

// MenuInputs: showLumet, commandsEnabled, alarmClock, startTask, taskCount
INSTANTIATE_TEST_SUITE_P(
    Rows, MenuStateRules,
    ::testing::Values(
        MenuCase{"shownIdle",
                 {true, true, false, false, 0},
                 "Hide Lumet",
                 "Start Task Timer",
                 false,
                 false},
        MenuCase{"hidden",
                 {false, true, false, false, 0},
                 "Show Lumet",
                 "Start Task Timer",
                 false,
                 false},
        MenuCase{
            "chimeOn", {true, true, true, false, 0}, "Hide Lumet", "Start Task Timer", true, false},
        // Switched on but nothing to run: reads "Start" and stays off.
        MenuCase{"timerOnNoTasks",
                 {true, true, false, true, 0},
                 "Hide Lumet",
                 "Start Task Timer",
                 false,
                 false},
        MenuCase{"timerOnTwoTasks",
                 {true, true, false, true, 2},
                 "Hide Lumet",
                 "Stop Task Timer",
                 false,
                 true},
        MenuCase{"tasksButTimerOff",
                 {true, true, false, false, 2},
                 "Hide Lumet",
                 "Start Task Timer",
                 false,
                 false},
        // A modal step disables commands but leaves the timers running.
        MenuCase{"modalStep",
                 {false, false, true, true, 1},
                 "Show Lumet",
                 "Stop Task Timer",
                 true,
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
