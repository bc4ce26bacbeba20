// SPDX-License-Identifier: GPL-3.0-or-later
#include "lumet/stage/StagePlacement.h"
#include "shared/Swfinf.h"

#include <gtest/gtest.h>

namespace {

struct PlacementCase
{
    const char* name;
    StageRule rule;
    StageCorner corner;
    QSize size;
    QRect expected;
    QList<QRect> monitors{QRect(0, 0, 1024, 768)}; // the primary first
};

void PrintTo(const PlacementCase& c, std::ostream* os)
{
    *os << c.name;
}

// 1280 x 1024 at the left, the primary (1024 x 768) right of it and 100 lower.
const QList<QRect> kTwoMonitors{QRect(1280, 100, 1024, 768), QRect(0, 0, 1280, 1024)};

class StagePlacement : public ::testing::TestWithParam<PlacementCase>
{
};

TEST_P(StagePlacement, rulePlacesTheStage)
{
    const PlacementCase& c = GetParam();
    EXPECT_EQ(PlaceStageRect(c.rule, c.corner, c.size, c.monitors), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, StagePlacement,
    ::testing::Values(
        // Never placed: the default corner, 50 from the right and the top.
        PlacementCase{
            "startupDefault", StageRule::Startup, {-1, -1}, {550, 400}, {1024 - 600, 50, 550, 400}},
        PlacementCase{"menuDefault", StageRule::Menu, {-1, -1}, {160, 180}, {814, 50, 160, 180}},
        PlacementCase{"dialogDefault", StageRule::Dialog, {-1, 7}, {160, 180}, {814, 7, 160, 180}},
        // A corner from a larger screen falls back at start-up only per axis.
        PlacementCase{"startupLeftBeyondScreen",
                      StageRule::Startup,
                      {1025, 30},
                      {100, 100},
                      {874, 30, 100, 100}},
        PlacementCase{"startupTopBeyondScreen",
                      StageRule::Startup,
                      {10, 769},
                      {100, 100},
                      {10, 50, 100, 100}},
        // A corner on the edge leaves the stage on no monitor: the default
        // corner, both ways.
        PlacementCase{"startupOnTheEdgeIsOnNoMonitor",
                      StageRule::Startup,
                      {1024, 768},
                      {100, 100},
                      {874, 50, 100, 100}},
        PlacementCase{"startupLeftOfTheScreenIsOnNoMonitor",
                      StageRule::Startup,
                      {-500, 300},
                      {100, 100},
                      {874, 50, 100, 100}},
        // Reaching past the edge, it is brought fully onto its monitor at
        // start-up, by one pixel on it as by most of it ...
        PlacementCase{"startupPastTheEdgeComesFullyOn",
                      StageRule::Startup,
                      {1000, 700},
                      {200, 200},
                      {824, 568, 200, 200}},
        PlacementCase{"startupOnePixelOnComesFullyOn",
                      StageRule::Startup,
                      {1023, -99},
                      {100, 100},
                      {924, 0, 100, 100}},
        // ... unless it is larger than the monitor: then it stays.
        PlacementCase{"startupLargerThanTheMonitorStays",
                      StageRule::Startup,
                      {100, 100},
                      {1200, 900},
                      {100, 100, 1200, 900}},
        // The left of two monitors unplugged: a corner that was on it comes
        // back at the default corner of the one left.
        PlacementCase{"startupOnARemovedMonitorGoesToTheDefaultCorner",
                      StageRule::Startup,
                      {100, 400},
                      {160, 180},
                      {1024 + 1280 - 210, 50, 160, 180},
                      {QRect(1024, 0, 1280, 768)}},
        // A gap in the layout: above the lower monitor, right of the other.
        PlacementCase{"startupInAGapGoesToTheDefaultCorner",
                      StageRule::Startup,
                      {1500, 0},
                      {160, 180},
                      {1280 - 210, 50, 160, 180},
                      {QRect(0, 0, 1280, 1024), QRect(1280, 200, 1024, 768)}},
        // Half off the other monitor, it comes fully onto that one.
        PlacementCase{"twoMonitorsStartupHalfOffComesOntoItsMonitor",
                      StageRule::Startup,
                      {1200, 900},
                      {160, 180},
                      {1280 - 160, 1024 - 180, 160, 180},
                      kTwoMonitors},
        // ... and is pulled back by the menu rule ...
        PlacementCase{
            "menuPullsBackInside", StageRule::Menu, {1000, 700}, {200, 200}, {824, 568, 200, 200}},
        PlacementCase{
            "menuPullsBackFromAbove", StageRule::Menu, {-40, -30}, {200, 200}, {0, 0, 200, 200}},
        // ... and by the dialog rule, when the stage fits its monitor: a large
        // movie taking a small character's corner near the right edge.
        PlacementCase{"dialogPullsALargeStageFullyOnScreen",
                      StageRule::Dialog,
                      {814, 50},
                      {800, 600},
                      {224, 50, 800, 600}},
        PlacementCase{"dialogPullsBackFromBelowLeft",
                      StageRule::Dialog,
                      {-40, 700},
                      {200, 200},
                      {0, 568, 200, 200}},
        // One larger than its monitor stays where it was put.
        PlacementCase{"dialogStageLargerThanScreenStays",
                      StageRule::Dialog,
                      {5, 5},
                      {1200, 900},
                      {5, 5, 1200, 900}},
        // Larger than the screen: the menu rule ends at the top left.
        PlacementCase{
            "menuStageLargerThanScreen", StageRule::Menu, {5, 5}, {1200, 900}, {0, 0, 1200, 900}},
        // Two monitors, the primary on the right of the other and lower: the
        // default corner is the primary's, not the desktop's or 0,0's.
        PlacementCase{"twoMonitorsStartupDefaultOnThePrimary",
                      StageRule::Startup,
                      {-1, -1},
                      {160, 180},
                      {1280 + 1024 - 210, 100 + 50, 160, 180},
                      kTwoMonitors},
        PlacementCase{"twoMonitorsMenuDefaultOnThePrimary",
                      StageRule::Menu,
                      {-1, -1},
                      {160, 180},
                      {1280 + 1024 - 210, 100 + 50, 160, 180},
                      kTwoMonitors},
        // A stage left on the other monitor comes back there ...
        PlacementCase{"twoMonitorsStartupKeepsTheOtherMonitor",
                      StageRule::Startup,
                      {300, 20},
                      {160, 180},
                      {300, 20, 160, 180},
                      kTwoMonitors},
        // ... and only a corner beyond the whole desktop falls back.
        PlacementCase{"twoMonitorsStartupBeyondTheDesktop",
                      StageRule::Startup,
                      {2305, 1025},
                      {160, 180},
                      {2094, 150, 160, 180},
                      kTwoMonitors},
        // The menu rule keeps the stage on the monitor it stands on: pulled
        // back inside the other monitor's bottom, not the primary's.
        PlacementCase{"twoMonitorsMenuStaysOnItsMonitor",
                      StageRule::Menu,
                      {1200, 1000},
                      {160, 180},
                      {1280 - 160, 1024 - 180, 160, 180},
                      kTwoMonitors},
        PlacementCase{"twoMonitorsDialogStaysOnItsMonitor",
                      StageRule::Dialog,
                      {1000, 900},
                      {800, 600},
                      {1280 - 800, 1024 - 600, 800, 600},
                      kTwoMonitors},
        // Straddling the two, it goes to the one with more of it.
        PlacementCase{"twoMonitorsMenuStraddlingGoesToTheLargerShare",
                      StageRule::Menu,
                      {1250, 500},
                      {160, 180},
                      {1280, 500, 160, 180},
                      kTwoMonitors},
        // On no monitor at all: the primary.
        PlacementCase{"twoMonitorsMenuOffEveryMonitorGoesToThePrimary",
                      StageRule::Menu,
                      {5000, 50},
                      {160, 180},
                      {1280 + 1024 - 160, 100, 160, 180},
                      kTwoMonitors}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StageSize, frameSizeOrTheFallbackWhenTheHeaderGivesNone)
{
    TSwfInfo info;
    info.Status = TSwfInfo::StatusCompressed;
    info.Width = 550;
    info.Height = 400;
    EXPECT_EQ(StageSizeOf(info), QSize(550, 400));
    info.Status = TSwfInfo::StatusUncompressed;
    EXPECT_EQ(StageSizeOf(info), QSize(550, 400));
    for (int status : {TSwfInfo::StatusNotSwf, TSwfInfo::StatusUnpackFailed,
                       TSwfInfo::StatusBadRectangle, TSwfInfo::StatusEmptyFrame}) {
        info.Status = status;
        EXPECT_EQ(StageSizeOf(info), QSize(210, 210)) << status;
    }
}

struct FitCase
{
    const char* name;
    QSize movie;
    QSize screen;
    QSize stage;
};

void PrintTo(const FitCase& c, std::ostream* os)
{
    *os << c.name;
}

class StageFit : public ::testing::TestWithParam<FitCase>
{
};

TEST_P(StageFit, largerThanTheScreenIsScaledDownKeepingItsProportions)
{
    EXPECT_EQ(FitStageSize(GetParam().movie, GetParam().screen), GetParam().stage);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StageFit,
    ::testing::Values(FitCase{"fitsAsItIs", {550, 400}, {1024, 768}, {550, 400}},
                      FitCase{"exactlyTheScreen", {1024, 768}, {1024, 768}, {1024, 768}},
                      FitCase{"hugeSquare", {8000, 8000}, {1024, 768}, {768, 768}},
                      FitCase{"tooWideOnly", {2048, 300}, {1024, 768}, {1024, 150}},
                      FitCase{"tooTallOnly", {400, 1536}, {1024, 768}, {200, 768}},
                      FitCase{"thinStripKeepsAPixel", {8000, 2}, {1024, 768}, {1024, 1}},
                      FitCase{"noScreen", {8000, 8000}, {}, {8000, 8000}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
