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
    const char* desktop;         // XDG_CURRENT_DESKTOP
    QStringList installed;       // names found on PATH
    const char* expectedProgram; // nullptr: nothing started
    QStringList expectedArguments;
    bool startsFail = false; // every start fails
};

void PrintTo(const AppletCase& c, std::ostream* os)
{
    *os << c.name;
}

class DateTimeApplet : public ::testing::TestWithParam<AppletCase>
{
};

TEST_P(DateTimeApplet, startsTheDesktopsOwnToolElseOneThatRunsAnywhere)
{
    const AppletCase& c = GetParam();
    FakeProgramLauncher launcher;
    launcher.startResult = !c.startsFail;
    for (const QString& name : c.installed)
        launcher.onPath[name] = QStringLiteral("/usr/bin/") + name;

    const bool started = OpenDateTimeSettings(launcher, QString::fromLatin1(c.desktop));
    if (!c.expectedProgram) {
        EXPECT_FALSE(started);
        if (!c.startsFail) {
            EXPECT_TRUE(launcher.started.isEmpty());
        }
        return;
    }
    EXPECT_TRUE(started);
    ASSERT_EQ(launcher.started.size(), 1);
    EXPECT_EQ(launcher.started[0].program,
              QStringLiteral("/usr/bin/") + QLatin1String(c.expectedProgram));
    EXPECT_EQ(launcher.started[0].arguments, c.expectedArguments);
}

const QStringList kEveryTool = {QStringLiteral("gnome-control-center"),
                                QStringLiteral("systemsettings"),
                                QStringLiteral("kcmshell5"),
                                QStringLiteral("mate-time-admin"),
                                QStringLiteral("cinnamon-settings"),
                                QStringLiteral("lxqt-admin-time"),
                                QStringLiteral("time-admin")};

INSTANTIATE_TEST_SUITE_P(
    Rows, DateTimeApplet,
    ::testing::Values(
        AppletCase{"nothingInstalled", "GNOME", {}, nullptr, {}},
        AppletCase{"xfceWithNothingElse", "XFCE", {}, nullptr, {}},
        AppletCase{"gnome", "GNOME", kEveryTool, "gnome-control-center", {"datetime"}},
        AppletCase{"ubuntuGnome", "ubuntu:GNOME", kEveryTool, "gnome-control-center", {"datetime"}},
        AppletCase{"kde", "KDE", kEveryTool, "systemsettings", {"kcm_clock"}},
        AppletCase{"kdeWithoutSystemSettings",
                   "KDE",
                   {"kcmshell5", "mate-time-admin"},
                   "kcmshell5",
                   {"kcm_clock"}},
        AppletCase{"mate", "MATE", kEveryTool, "mate-time-admin", {}},
        AppletCase{"cinnamon", "X-Cinnamon", kEveryTool, "cinnamon-settings", {"calendar"}},
        AppletCase{"lxqt", "LXQt", kEveryTool, "lxqt-admin-time", {}},
        AppletCase{"desktopNamesIgnoreCase", "mate", kEveryTool, "mate-time-admin", {}},
        // GNOME's settings refuse to run on another desktop.
        AppletCase{"xfceNotGnomesSettings", "XFCE", {"gnome-control-center"}, nullptr, {}},
        AppletCase{"xfceWithMatesTool",
                   "XFCE",
                   {"gnome-control-center", "mate-time-admin"},
                   "mate-time-admin",
                   {}},
        AppletCase{"unknownDesktop", "", {"lxqt-admin-time", "time-admin"}, "lxqt-admin-time", {}},
        AppletCase{
            "ownToolMissing", "LXQt", {"gnome-control-center", "time-admin"}, "time-admin", {}},
        AppletCase{"everyStartFails", "MATE", kEveryTool, nullptr, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
