// SPDX-License-Identifier: GPL-3.0-or-later
// lumet as a user meets it: the real program on a private X desktop with a
// window manager and a tray, driven by real clicks and checked by pixels.
#include "shared/SettingsKeys.h"
#include "support/DesktopSession.h"
#include "support/LumetDesktopFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <optional>

namespace {

using Window = DesktopSession::Window;

// What the menu says, top to bottom, as a user reads it on a first start
// (the built-in character is shown).
const QStringList kMenuCaptions = {
    QStringLiteral("About ..."),        QStringLiteral("Lumet Files"),
    QStringLiteral("Hide Lumet"),       QStringLiteral("Start Screen Saver"),
    QStringLiteral("Start Task Timer"), QStringLiteral("Date and Time ..."),
    QStringLiteral("Options ..."),      QStringLiteral("Exit")};
// Where the built-in character first stands on the 1024 x 768 screen.
constexpr int kDefaultLeft = 1024 - 160 - 50;
constexpr int kDefaultTop = 50;

class LumetDesktop : public LumetDesktopFixture
{
protected:
    // Pixels of the program icon's amber in `area` of the screen.
    int amberPixels(const QRect& area)
    {
        const QImage shot = m_desktop.grab(area);
        int amber = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = QColor::fromRgb(shot.pixel(x, y));
                amber += c.red() > 200 && c.green() > 130 && c.green() < 220 && c.blue() < 80;
            }
        return amber;
    }

    std::optional<Window> aboutBox(qint64 pid)
    {
        for (const Window& w : dialogs(pid))
            if (w.name == QLatin1String("About"))
                return w;
        return std::nullopt;
    }

    // Every caption is drawn enabled (or every one disabled).
    void expectDrawn(const MenuText& menu, const QStringList& captions, bool enabled)
    {
        for (const QString& caption : captions) {
            const auto box = menu.find(caption);
            ASSERT_TRUE(box) << caption.toStdString();
            EXPECT_EQ(drawnEnabled(*box), enabled) << caption.toStdString();
        }
    }
};

TEST_F(LumetDesktop, trayIconAppearsInTheTray)
{
    QProcess* lumet = startLumet();
    ASSERT_TRUE(lumet);
    const auto icon = waitForTrayIcon(lumet->processId());
    ASSERT_TRUE(icon);

    // trayer sits at the bottom right of the screen; the icon is inside it.
    EXPECT_GT(icon->geometry.center().x(), 1024 / 2);
    EXPECT_GT(icon->geometry.center().y(), 768 - 30);

    // The program's own picture is really drawn there: its amber disc.
    const int area = icon->geometry.width() * icon->geometry.height();
    EXPECT_TRUE(m_desktop.waitUntil([&] { return amberPixels(icon->geometry) > area / 4; }));
}

TEST_F(LumetDesktop, firstStartSetsUpAndASecondStartLeavesTheFirstAlone)
{
    const QStringList movies =
        QDir(programDir() + QStringLiteral("ScreenSaver")).entryList({QStringLiteral("*.swf")});
    ASSERT_FALSE(movies.isEmpty()) << "the program folder's ScreenSaver/ has no movies";

    QProcess* first = startLumet();
    ASSERT_TRUE(first);
    ASSERT_TRUE(waitForTrayIcon(first->processId()));
    EXPECT_EQ(storedString(SettingsKeys::ApplicationDir), programDir());

    // The user's movie list holds the movies of the program folder's
    // ScreenSaver/, and nothing else.
    QFile list(m_desktop.dataHome() + QStringLiteral("/Lumet/ScreenSaver.lit"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    QStringList listed = QString::fromUtf8(list.readAll()).split(QStringLiteral("\r\n"));
    listed.removeAll(QString());
    QStringList expected;
    for (const QString& movie : movies)
        expected.append(programDir() + QStringLiteral("ScreenSaver/") + movie);
    listed.sort();
    expected.sort();
    EXPECT_EQ(listed, expected);

    QProcess* second = m_desktop.startProgram(programDir() + QStringLiteral("lumet"));
    ASSERT_TRUE(second) << m_desktop.lastError().toStdString();
    // Generous for a loaded machine; a second instance that stayed would
    // never end at all.
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(m_desktop.trayIconsOf(second->processId()).empty());

    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(m_desktop.trayIconsOf(first->processId()).size(), 1u);
    EXPECT_TRUE(openMenu(first->processId()));
}

TEST_F(LumetDesktop, displayNamedWithItsScreenIsTheSameDesktop)
{
    QProcess* first = startLumet();
    ASSERT_TRUE(first);
    ASSERT_TRUE(waitForTrayIcon(first->processId()));
    ASSERT_TRUE(m_desktop.waitUntil([&] { return QFile::exists(backdropFile()); }));

    QProcessEnvironment screen;
    screen.insert(QStringLiteral("DISPLAY"), m_desktop.display() + QStringLiteral(".0"));
    QProcess* second = m_desktop.startProgram(programDir() + QStringLiteral("lumet"), {}, screen);
    ASSERT_TRUE(second) << m_desktop.lastError().toStdString();
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(m_desktop.trayIconsOf(first->processId()).size(), 1u);
    // The second start took nothing of the first's: its backdrop is there.
    EXPECT_TRUE(QFile::exists(backdropFile()));
}

TEST_F(LumetDesktop, menuShowsItsCaptionsAndAboutDisablesEveryCommand)
{
    QProcess* lumet = startLumet();
    ASSERT_TRUE(lumet);
    const qint64 pid = lumet->processId();

    auto menu = openMenu(pid);
    ASSERT_TRUE(menu);
    auto text = readMenu(*menu, kMenuCaptions);
    ASSERT_TRUE(text);
    // Top to bottom in this order, and no line that is none of them.
    int above = -1;
    for (const QString& caption : kMenuCaptions) {
        const auto box = text->find(caption);
        ASSERT_TRUE(box) << caption.toStdString();
        EXPECT_GT(box->top(), above) << caption.toStdString() << " out of order";
        above = box->top();
    }
    for (const QString& line : text->texts()) {
        EXPECT_TRUE(std::any_of(kMenuCaptions.begin(), kMenuCaptions.end(),
                                [&](const QString& caption) {
                                    return MenuText({{line, {}}}).find(caption).has_value();
                                }))
            << "unexpected line " << line.toStdString();
    }
    expectDrawn(*text, kMenuCaptions, true);

    // "About ..." opens the box, kept out of the taskbar.
    const auto aboutItem = text->find(QStringLiteral("About ..."));
    ASSERT_TRUE(aboutItem);
    m_desktop.click(aboutItem->center());
    std::optional<Window> about;
    ASSERT_TRUE(m_desktop.waitUntil([&] { return (about = aboutBox(pid)).has_value(); }));
    EXPECT_TRUE(about->netWmState.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")));
    EXPECT_EQ(about->geometry.size(), QSize(265, 195));
    QString said;
    m_desktop.waitUntil([&] {
        said.clear();
        for (const auto& line : m_desktop.readText(m_desktop.grab(about->geometry)))
            said += DesktopSession::normalised(line.text) + QLatin1Char(' ');
        return said.contains(QLatin1String("version12"));
    });
    EXPECT_TRUE(said.contains(QLatin1String("lumet"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QLatin1String("version12"))) << said.toStdString();
    EXPECT_GT(amberPixels(QRect(about->geometry.topLeft() + QPoint(184, 24), QSize(48, 48))),
              48 * 48 / 4);

    // With the box up the menu still opens, but every command is disabled.
    menu = openMenu(pid);
    ASSERT_TRUE(menu);
    text = readMenu(*menu, kMenuCaptions);
    ASSERT_TRUE(text);
    expectDrawn(*text, kMenuCaptions, false);
    ASSERT_TRUE(closeMenu(pid));

    // OK closes the box; the commands are back.
    m_desktop.click(about->geometry.topLeft() + QPoint(88 + 37, 160 + 12));
    ASSERT_TRUE(m_desktop.waitUntil([&] { return !aboutBox(pid); }));
    menu = openMenu(pid);
    ASSERT_TRUE(menu);
    text = readMenu(*menu, kMenuCaptions);
    ASSERT_TRUE(text);
    expectDrawn(*text, kMenuCaptions, true);
    EXPECT_TRUE(closeMenu(pid));
    EXPECT_EQ(lumet->state(), QProcess::Running);
}

TEST_F(LumetDesktop, optionsDisablesTheCommandsWhileUpAndOkStoresTheSettings)
{
    writeSettings("\"ScreenPlayTime\"=dword:00000007");
    QProcess* lumet = startLumet();
    ASSERT_TRUE(lumet);
    const qint64 pid = lumet->processId();
    const QString taskFile = m_desktop.dataHome() + QStringLiteral("/Lumet/Tasks.lit");
    ASSERT_FALSE(QFile::exists(taskFile));

    ASSERT_TRUE(clickMenuItem(pid, QStringLiteral("Options ...")));
    std::optional<Window> options;
    ASSERT_TRUE(m_desktop.waitUntil([&] {
        for (const Window& w : dialogs(pid))
            if (w.name == QLatin1String("Options"))
                options = w;
        return options.has_value();
    }));
    EXPECT_TRUE(options->netWmState.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")));
    EXPECT_EQ(options->geometry.size(), QSize(417, 387));
    EXPECT_LE(std::abs(options->geometry.center().x() - 512), 16) << "centred on the screen";

    // With the dialog up the menu still opens, every command disabled.
    auto menu = openMenu(pid);
    ASSERT_TRUE(menu);
    auto text = readMenu(*menu, kMenuCaptions);
    ASSERT_TRUE(text);
    expectDrawn(*text, kMenuCaptions, false);
    ASSERT_TRUE(closeMenu(pid));

    // Escape does not close it; OK does, after writing the settings and files.
    m_desktop.key(QStringLiteral("Escape"));
    m_desktop.click(options->geometry.topLeft() + QPoint(96 + 37, 352 + 12));
    ASSERT_TRUE(m_desktop.waitUntil([&] { return dialogs(pid).empty(); }));
    EXPECT_EQ(storedInteger(SettingsKeys::ScreenPlayTime), 7);
    EXPECT_EQ(storedInteger(SettingsKeys::ScreenPlayMode), 1);
    EXPECT_TRUE(QFile::exists(taskFile));

    menu = openMenu(pid);
    ASSERT_TRUE(menu);
    text = readMenu(*menu, kMenuCaptions);
    ASSERT_TRUE(text);
    expectDrawn(*text, kMenuCaptions, true);
    EXPECT_TRUE(closeMenu(pid));
    EXPECT_EQ(lumet->state(), QProcess::Running);
}

// However lumet is ended, its exit sequence stores the state and removes
// the backdrop.
enum class Ending
{
    MenuExit,
    TerminationSignal,
    TerminationSignalWithAboutUp,
};

struct EndCase
{
    const char* name;
    const char* settings; // empty: a first start
    Ending ending;
    int left, top; // stored at exit
};

void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

class LumetEnds : public LumetDesktop, public ::testing::WithParamInterface<EndCase>
{
};

TEST_P(LumetEnds, storesTheStateAndRemovesTheBackdrop)
{
    const EndCase& c = GetParam();
    QFile backdrop(backdropFile());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(backdrop).path()));
    ASSERT_TRUE(backdrop.open(QIODevice::WriteOnly));
    backdrop.close();
    if (*c.settings)
        writeSettings(c.settings);

    QProcess* lumet = startLumet();
    ASSERT_TRUE(lumet);
    const qint64 pid = lumet->processId();
    switch (c.ending) {
    case Ending::MenuExit:
        ASSERT_TRUE(clickMenuItem(pid, QStringLiteral("Exit")));
        break;
    case Ending::TerminationSignal:
        ASSERT_TRUE(waitForTrayIcon(pid));
        ::kill(static_cast<pid_t>(pid), SIGTERM);
        break;
    case Ending::TerminationSignalWithAboutUp:
        ASSERT_TRUE(clickMenuItem(pid, QStringLiteral("About ...")));
        ASSERT_TRUE(m_desktop.waitUntil([&] { return !dialogs(pid).empty(); }));
        ::kill(static_cast<pid_t>(pid), SIGTERM);
        break;
    }

    ASSERT_TRUE(waitForExit(lumet));
    EXPECT_EQ(lumet->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(lumet->exitCode(), 0);
    EXPECT_EQ(storedInteger(SettingsKeys::Left), c.left);
    EXPECT_EQ(storedInteger(SettingsKeys::Top), c.top);
    EXPECT_EQ(storedInteger(SettingsKeys::ShowLumet), 1);
    // Also where the stored file had gone: the built-in character took its
    // place.
    EXPECT_EQ(storedString(SettingsKeys::LumetFile), libraryFile(kDefaultMovie));
    EXPECT_FALSE(backdrop.exists());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LumetEnds,
    ::testing::Values(EndCase{"exitFromTheMenu", "", Ending::MenuExit, kDefaultLeft, kDefaultTop},
                      EndCase{"terminationSignal",
                              "\"Left\"=dword:00000005\r\n\"LumetFile\"=\"/gone.swf\"",
                              Ending::TerminationSignal, 5, kDefaultTop},
                      EndCase{"terminationSignalWithTheAboutBoxUp", "\"Top\"=dword:00000009",
                              Ending::TerminationSignalWithAboutUp, kDefaultLeft, 9}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LumetDesktop, hiddenCharacterStartsInTheTrayAlone)
{
    writeSettings(
        "\"ShowLumet\"=dword:00000000\r\n\"Left\"=dword:00000028\r\n\"Top\"=dword:0000001e");
    QProcess* lumet = startLumet();
    ASSERT_TRUE(lumet);
    const qint64 pid = lumet->processId();
    const auto menu = openMenu(pid);
    ASSERT_TRUE(menu);
    const auto text = readMenu(*menu, {QStringLiteral("Show Lumet")});
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->find(QStringLiteral("Hide Lumet")));
    EXPECT_TRUE(closeMenu(pid));
    // Not even the stage is up.
    EXPECT_TRUE(shownWindows(pid).empty()) << describeStage(pid);

    // Exit keeps the stored corner.
    m_desktop.stopProgram(lumet);
    EXPECT_EQ(storedInteger(SettingsKeys::Left), 40);
    EXPECT_EQ(storedInteger(SettingsKeys::Top), 30);
}

TEST_F(LumetDesktop, wrongTypedValueIsReportedAndTheMenuStillWorks)
{
    writeSettings("\"Left\"=\"far away\"");
    QProcess* lumet = startLumet();
    ASSERT_TRUE(lumet);
    const qint64 pid = lumet->processId();

    std::optional<Window> box;
    ASSERT_TRUE(m_desktop.waitUntil([&] {
        const auto windows = dialogs(pid);
        if (windows.empty())
            return false;
        box = windows.front();
        return true;
    }));
    QString said;
    m_desktop.waitUntil(
        [&] {
            said.clear();
            for (const auto& line : m_desktop.readText(m_desktop.grab(box->geometry)))
                said += line.text + QLatin1Char(' ');
            return said.contains(QLatin1String("Left"));
        },
        30000, 200);
    EXPECT_TRUE(said.contains(QLatin1String("Left"))) << said.toStdString();
    EXPECT_TRUE(box->netWmState.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")));
    m_desktop.click(box->geometry.center() + QPoint(0, box->geometry.height() / 2 - 20));
    m_desktop.key(QStringLiteral("Return"));
    ASSERT_TRUE(m_desktop.waitUntil([&] { return dialogs(pid).empty(); }));

    const auto menu = openMenu(pid);
    ASSERT_TRUE(menu);
    const auto text = readMenu(*menu, {QStringLiteral("Exit")});
    ASSERT_TRUE(text);
    const auto exit = text->find(QStringLiteral("Exit"));
    ASSERT_TRUE(exit);
    EXPECT_TRUE(drawnEnabled(*exit));
    m_desktop.click(exit->center());
    ASSERT_TRUE(waitForExit(lumet));
    EXPECT_EQ(lumet->exitCode(), 0);
    // The bad value took its default (the default corner) and was then
    // stored properly.
    EXPECT_EQ(storedInteger(SettingsKeys::Left), kDefaultLeft);
}

TEST_F(LumetDesktop, anUnreadableSettingsFileIsNamedAtStartAndSigtermEndsItWhileTheBoxIsUp)
{
    ASSERT_TRUE(QDir().mkpath(settingsFile())); // a folder in the file's place
    QProcess* lumet = startLumet();
    ASSERT_TRUE(lumet);
    const qint64 pid = lumet->processId();

    std::optional<Window> box;
    ASSERT_TRUE(m_desktop.waitUntil([&] {
        const auto windows = dialogs(pid);
        if (windows.empty())
            return false;
        box = windows.front();
        return true;
    }));
    QString said;
    m_desktop.waitUntil(
        [&] {
            said.clear();
            for (const auto& line : m_desktop.readText(m_desktop.grab(box->geometry)))
                said += line.text + QLatin1Char(' ');
            return said.contains(QLatin1String("directory"));
        },
        30000, 200);
    EXPECT_TRUE(said.contains(QLatin1String("Cannot open file")) &&
                said.contains(QLatin1String("registry.reg")) &&
                said.contains(QLatin1String("Is a directory")))
        << said.toStdString();

    ::kill(static_cast<pid_t>(pid), SIGTERM);
    ASSERT_TRUE(waitForExit(lumet)) << "ended on SIGTERM with its box up";
    EXPECT_EQ(lumet->exitCode(), 0);
    EXPECT_TRUE(QFileInfo(settingsFile()).isDir());
    EXPECT_TRUE(QDir(settingsFile()).isEmpty()) << "nothing written into it";
}

// The commands that start other programs, checked with stand-ins that
// write down how they were started.
struct LaunchCase
{
    const char* name;
    const char* caption;
    const char* program;   // placed as "<folder>/<program>"
    bool inProgramFolder;  // else in a folder put first on PATH
    const char* arguments; // what the stand-in must have been given
};

void PrintTo(const LaunchCase& c, std::ostream* os)
{
    *os << c.name;
}

class LumetLaunches : public LumetDesktop, public ::testing::WithParamInterface<LaunchCase>
{
};

TEST_P(LumetLaunches, commandStartsItsProgram)
{
    const LaunchCase& c = GetParam();
    const QString bin =
        c.inProgramFolder ? programDir() : m_desktop.root() + QStringLiteral("/bin/");
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString record = m_desktop.root() + QStringLiteral("/started.txt");
    const QString standIn = bin + QLatin1String(c.program);
    // The real one (linked into the program folder) must not be what starts.
    QFile::remove(programDir() + QLatin1String(c.program));
    QFile script(standIn);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho \"$*\" > '" + record.toUtf8() + ".part' && mv '" +
                 record.toUtf8() + ".part' '" + record.toUtf8() + "'\n");
    script.close();
    ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + qEnvironmentVariable("PATH"));
    QProcess* lumet = startLumet(env);
    ASSERT_TRUE(lumet);
    ASSERT_TRUE(clickMenuItem(lumet->processId(), QLatin1String(c.caption)));

    ASSERT_TRUE(m_desktop.waitUntil([&] { return QFile::exists(record); }));
    QFile started(record);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    EXPECT_EQ(started.readAll().trimmed(), QByteArray(c.arguments));
    // lumet does not wait for what it started.
    EXPECT_EQ(lumet->state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(Rows, LumetLaunches,
                         ::testing::Values(LaunchCase{"screenSaverBesideLumet",
                                                      "Start Screen Saver", "nimbra", true, "/s"},
                                           LaunchCase{"screenSaverOnPath", "Start Screen Saver",
                                                      "nimbra", false, "/s"},
                                           // openbox is no desktop of its own: a tool
                                           // that runs anywhere.
                                           LaunchCase{"dateAndTimeApplet", "Date and Time ...",
                                                      "systemsettings", false, "kcm_clock"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
