// SPDX-License-Identifier: GPL-3.0-or-later
#include "lumet/DesktopCommands.h"
#include "platform/fake/FakeProgramLauncher.h"

#include <gtest/gtest.h>

namespace {

// Checks two desktop commands against a fake launcher that holds the executable files and PATH
// names a test gives it and records what the commands start. The screen saver tests cover a
// program beside the application, one found on PATH alone and none at all. The applet tests run
// one body over a table of rows, each pairing a set of installed names with the single start, or
// no start, that it must lead to.
TEST(StartScreenSaver, prefersTheNimbraBesideLumetAndAsksForFullScreen)
{
    FakeProgramLauncher launcher;
    launcher.executables.insert(QStringLiteral("/opt/lumet/nimbra"));
    // Both candidates exist, so the result shows which one is preferred, not merely which one can
    // be found.
    launcher.onPath[QStringLiteral("nimbra")] = QStringLiteral("/usr/bin/nimbra");

    EXPECT_TRUE(StartScreenSaver(launcher, QStringLiteral("/opt/lumet/")));
    ASSERT_EQ(launcher.started.size(), 1);
    EXPECT_EQ(launcher.started[0].program, QStringLiteral("/opt/lumet/nimbra"));
    EXPECT_EQ(launcher.started[0].arguments, QStringList{QStringLiteral("/s")});
}

TEST(StartScreenSaver, fallsBackToPathThenGivesUpSilently)
{
    FakeProgramLauncher launcher;
    launcher.onPath[QStringLiteral("nimbra")] = QStringLiteral("/usr/bin/nimbra");
    EXPECT_TRUE(StartScreenSaver(launcher, QStringLiteral("/opt/lumet/")));
    ASSERT_EQ(launcher.started.size(), 1);
    EXPECT_EQ(launcher.started[0].program, QStringLiteral("/usr/bin/nimbra"));

    // A launcher with nothing filled in: the false result and the empty start list are the only
    // signs of failure.
    FakeProgramLauncher none;
    EXPECT_FALSE(StartScreenSaver(none, QStringLiteral("/opt/lumet/")));
    EXPECT_TRUE(none.started.isEmpty());
}

struct AppletCase
{
    const char* name;
    QStringList installed;       // names found on PATH
    const char* expectedProgram; // nullptr: nothing started
    QStringList expectedArguments;
};

void PrintTo(const AppletCase& c, std::ostream* os)
{
    *os << c.name;
}

class DateTimeApplet : public ::testing::TestWithParam<AppletCase>
{
};

TEST_P(DateTimeApplet, startsTheFirstInstalledApplet)
{
    const AppletCase& c = GetParam();
    FakeProgramLauncher launcher;
    // The names become keys of onPath, so precedence has to come from the command itself:
    // gnomeWinsOverMate lists mate-time-admin first and still expects gnome-control-center.
    for (const QString& name : c.installed)
        launcher.onPath[name] = QStringLiteral("/usr/bin/") + name;

    const bool started = OpenDateTimeSettings(launcher);
    // Rows that expect no start must leave here, as the checks below read started[0] and build a
    // string from expectedProgram.
    if (!c.expectedProgram) {
        EXPECT_FALSE(started);
        EXPECT_TRUE(launcher.started.isEmpty());
        return;
    }
    EXPECT_TRUE(started);
    ASSERT_EQ(launcher.started.size(), 1);
    EXPECT_EQ(launcher.started[0].program,
              QStringLiteral("/usr/bin/") + QLatin1String(c.expectedProgram));
    EXPECT_EQ(launcher.started[0].arguments, c.expectedArguments);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DateTimeApplet,
    ::testing::Values(
        AppletCase{"none", {}, nullptr, {}},
        AppletCase{"gnome",
                   {QStringLiteral("gnome-control-center")},
                   "gnome-control-center",
                   {QStringLiteral("datetime")}},
        AppletCase{"gnomeWinsOverMate",
                   {QStringLiteral("mate-time-admin"), QStringLiteral("gnome-control-center")},
                   "gnome-control-center",
                   {QStringLiteral("datetime")}},
        AppletCase{"kdeWithoutSystemSettings",
                   {QStringLiteral("kcmshell5")},
                   "kcmshell5",
                   {QStringLiteral("kcm_clock")}},
        AppletCase{"mateNoArguments", {QStringLiteral("mate-time-admin")}, "mate-time-admin", {}},
        AppletCase{"lastResort", {QStringLiteral("time-admin")}, "time-admin", {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
