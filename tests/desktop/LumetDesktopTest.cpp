// SPDX-License-Identifier: GPL-3.0-or-later
// lumet as a user meets it: the real program on a private X desktop with a
// window manager and a tray, driven by real clicks and checked by pixels.
#include "platform/x11/FileRegistryStorage.h"
#include "shared/Registry.h"
#include "shared/SettingsKeys.h"
#include "support/DesktopSession.h"
#include "support/LumetBackdrop.h"
#include "support/LumetSettingsFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

#include <gtest/gtest.h>

#include <csignal>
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
// The commands this build carries out; the options dialog is not there yet
// and stays disabled.
const QStringList kWorkingCommands = {QStringLiteral("About ..."),
                                      QStringLiteral("Lumet Files"),
                                      QStringLiteral("Hide Lumet"),
                                      QStringLiteral("Start Screen Saver"),
                                      QStringLiteral("Start Task Timer"),
                                      QStringLiteral("Date and Time ..."),
                                      QStringLiteral("Exit")};
// Where the built-in character (160 x 180) first stands on the 1024 x 768
// screen.
constexpr int kDefaultLeft = 1024 - 160 - 50;
constexpr int kDefaultTop = 50;

// A private copy of the program folder: lumet writes its movie list there on
// first start, and tests run side by side, so none may write into the shared
// build folder. The executable itself is copied (its folder is the program
// folder); everything it only reads is linked.
bool makeProgramFolder(const QString& target)
{
    const QDir app(QStringLiteral(LUMET_APP_DIR));
    if (!QDir().mkpath(target))
        return false;
    for (const QFileInfo& entry : app.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString name = entry.fileName();
        const QString dest = target + QLatin1Char('/') + name;
        if (name == QLatin1String("ScreenSaver.lit"))
            continue; // left by a manual run; each test starts without one
        if (name == QLatin1String("lumet") || name == QLatin1String("Tasks.lit")) {
            if (!QFile::copy(entry.absoluteFilePath(), dest))
                return false;
        } else if (!QFile::link(entry.absoluteFilePath(), dest)) {
            return false;
        }
    }
    return true;
}

struct MenuLine
{
    QString text; // normalised
    QRect box;    // screen coordinates
};

class LumetDesktop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_desktop.start()) << m_desktop.lastError().toStdString();
        m_programDir = m_desktop.root() + QStringLiteral("/app/");
        ASSERT_TRUE(makeProgramFolder(m_programDir));
        m_registryFile = m_desktop.configHome() + QStringLiteral("/Orvane/registry.reg");
    }

    void TearDown() override
    {
        if (HasFailure()) {
            const QString shot = m_desktop.saveScreenshot(QStringLiteral("failure"));
            std::cerr << "screenshot: " << shot.toStdString() << "\n";
            if (m_lumet)
                std::cerr << "lumet's output:\n"
                          << m_desktop.programLog(m_lumet).toStdString() << "\n";
        }
    }

    QProcess* startLumet()
    {
        m_lumet = m_desktop.startProgram(m_programDir + QStringLiteral("lumet"));
        return m_lumet;
    }

    void writeSettings(const QByteArray& values)
    {
        LumetSettingsFile(m_registryFile).write(m_programDir, values);
    }

    std::optional<int> storedInteger(const QString& name)
    {
        return LumetSettingsFile(m_registryFile).storedInteger(name);
    }
    std::optional<QString> storedString(const QString& name)
    {
        return LumetSettingsFile(m_registryFile).storedString(name);
    }

    // The tray icon of `pid` once trayer shows it.
    std::optional<Window> waitForTrayIcon(qint64 pid)
    {
        // Settled: the same place on two looks in a row.
        std::optional<Window> icon;
        std::optional<QRect> last;
        m_desktop.waitUntil([&] {
            const auto icons = m_desktop.trayIconsOf(pid);
            if (icons.empty() || icons.front().geometry.width() < 8) {
                last.reset();
                return false;
            }
            const bool settled = last == icons.front().geometry;
            last = icons.front().geometry;
            icon = icons.front();
            return settled;
        });
        return last ? icon : std::nullopt;
    }

    // Right-clicks the tray icon until the menu is up; returns the menu.
    std::optional<Window> openMenu(qint64 pid)
    {
        if (!waitForTrayIcon(pid))
            return std::nullopt;
        std::optional<Window> menu;
        QElapsedTimer sinceClick;
        m_desktop.waitUntil([&] {
            for (const Window& w : m_desktop.popupsOf(pid)) {
                if (w.geometry.height() > 100) {
                    menu = w;
                    return true;
                }
            }
            if (!sinceClick.isValid() || sinceClick.elapsed() > 5000) {
                // The tray moves its icons as it grows: look where it is now.
                if (const auto icon = waitForTrayIcon(pid))
                    m_desktop.click(icon->geometry.center(), 3);
                sinceClick.start();
            }
            return false;
        });
        return menu;
    }

    // The menu's text lines as OCR reads them from a screenshot, once all of
    // the captions are drawn.
    std::vector<MenuLine> readMenu(const Window& menu)
    {
        std::vector<MenuLine> lines;
        m_desktop.waitUntil(
            [&] {
                lines.clear();
                // Leave out the picture column: OCR reads only the captions.
                const QRect area = menu.geometry.adjusted(26, 0, 0, 0);
                for (const auto& line : m_desktop.readText(m_desktop.grab(area))) {
                    const QString text = DesktopSession::normalised(line.text);
                    if (!text.isEmpty())
                        lines.push_back(MenuLine{text, line.box.translated(area.topLeft())});
                }
                return lines.size() >= static_cast<size_t>(kMenuCaptions.size());
            },
            30000, 200);
        return lines;
    }

    static std::optional<MenuLine> find(const std::vector<MenuLine>& lines, const QString& caption)
    {
        const QString want = DesktopSession::normalised(caption);
        for (const MenuLine& line : lines)
            if (line.text == want)
                return line;
        return std::nullopt;
    }

    // Enabled captions are drawn in near-black, disabled ones in grey.
    bool drawnEnabled(const MenuLine& line)
    {
        const QImage shot = m_desktop.grab(line.box);
        int darkest = 255;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                darkest = std::min(darkest, qGray(shot.pixel(x, y)));
        return darkest < 80;
    }

    void closeMenu(qint64 pid)
    {
        m_desktop.key(QStringLiteral("Escape"));
        EXPECT_TRUE(m_desktop.waitUntil([&] { return m_desktop.popupsOf(pid).empty(); })) << [&] {
            std::string left;
            for (const Window& w : m_desktop.popupsOf(pid))
                left += QStringLiteral("%1 %2 %3x%4+%5+%6\n")
                            .arg(w.id, 0, 16)
                            .arg(w.name)
                            .arg(w.geometry.width())
                            .arg(w.geometry.height())
                            .arg(w.geometry.x())
                            .arg(w.geometry.y())
                            .toStdString();
            return left;
        }();
    }

    // Viewable managed windows of `pid` (the tray icon, menus and the stage
    // on the desktop layer left out).
    std::vector<Window> ordinaryWindows(qint64 pid)
    {
        QList<quint32> trayIcons;
        for (const Window& w : m_desktop.trayIconsOf(pid))
            trayIcons.append(w.id);
        std::vector<Window> result;
        for (const Window& w : m_desktop.windowsOf(pid))
            if (w.viewable && !w.overrideRedirect && w.geometry.width() > 1 &&
                !trayIcons.contains(w.id) &&
                !w.windowType.contains(QStringLiteral("_NET_WM_WINDOW_TYPE_DESKTOP")))
                result.push_back(w);
        return result;
    }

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

    bool waitForExit(QProcess* process)
    {
        return m_desktop.waitUntil([&] { return process->state() == QProcess::NotRunning; });
    }

    DesktopSession m_desktop;
    QString m_programDir;
    QString m_registryFile;
    QProcess* m_lumet = nullptr;
};

TEST_F(LumetDesktop, trayIconAppearsInTheTray)
{
    QProcess* lumet = startLumet();
    ASSERT_EQ(lumet->state(), QProcess::Running);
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
    QProcess* first = startLumet();
    ASSERT_TRUE(waitForTrayIcon(first->processId()));
    EXPECT_EQ(storedString(SettingsKeys::ApplicationDir), m_programDir);

    // The movie list holds the movies of the program folder's ScreenSaver/.
    QFile list(m_programDir + QStringLiteral("ScreenSaver.lit"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QString listed = QString::fromUtf8(list.readAll());
    for (const QString& movie :
         QDir(m_programDir + QStringLiteral("ScreenSaver")).entryList({QStringLiteral("*.swf")}))
        EXPECT_TRUE(listed.contains(QStringLiteral("/ScreenSaver/") + movie))
            << movie.toStdString();

    QProcess* second = m_desktop.startProgram(m_programDir + QStringLiteral("lumet"));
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
    ASSERT_TRUE(waitForTrayIcon(first->processId()));
    ASSERT_TRUE(m_desktop.waitUntil([&] { return QFile::exists(lumetBackdropFile(m_desktop)); }));

    QProcessEnvironment screen;
    screen.insert(QStringLiteral("DISPLAY"), m_desktop.display() + QStringLiteral(".0"));
    QProcess* second = m_desktop.startProgram(m_programDir + QStringLiteral("lumet"), {}, screen);
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(m_desktop.trayIconsOf(first->processId()).size(), 1u);
    // The second start took nothing of the first's: its backdrop is there.
    EXPECT_TRUE(QFile::exists(lumetBackdropFile(m_desktop)));
}

TEST_F(LumetDesktop, menuShowsItsCaptionsAndAboutDisablesEveryCommand)
{
    QProcess* lumet = startLumet();
    const qint64 pid = lumet->processId();

    auto menu = openMenu(pid);
    ASSERT_TRUE(menu);
    std::vector<MenuLine> lines = readMenu(*menu);
    QStringList read;
    for (const MenuLine& line : lines)
        read.append(line.text);
    QStringList expected;
    for (const QString& caption : kMenuCaptions)
        expected.append(DesktopSession::normalised(caption));
    ASSERT_EQ(read, expected);
    for (const QString& caption : kWorkingCommands)
        EXPECT_TRUE(drawnEnabled(*find(lines, caption))) << caption.toStdString();

    // "About ..." opens the box, kept out of the taskbar.
    m_desktop.click(find(lines, QStringLiteral("About ..."))->box.center());
    std::optional<Window> about;
    ASSERT_TRUE(m_desktop.waitUntil([&] {
        for (const Window& w : ordinaryWindows(pid))
            if (w.name == QLatin1String("About"))
                about = w;
        return about.has_value();
    }));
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
    lines = readMenu(*menu);
    for (const QString& caption : kMenuCaptions) {
        const auto line = find(lines, caption);
        ASSERT_TRUE(line) << caption.toStdString();
        EXPECT_FALSE(drawnEnabled(*line)) << caption.toStdString();
    }
    closeMenu(pid);

    // OK closes the box; the commands are back.
    m_desktop.click(about->geometry.topLeft() + QPoint(88 + 37, 160 + 12));
    ASSERT_TRUE(m_desktop.waitUntil([&] {
        for (const Window& w : ordinaryWindows(pid))
            if (w.name == QLatin1String("About"))
                return false;
        return true;
    }));
    menu = openMenu(pid);
    ASSERT_TRUE(menu);
    lines = readMenu(*menu);
    for (const QString& caption : kWorkingCommands)
        EXPECT_TRUE(drawnEnabled(*find(lines, caption))) << caption.toStdString();
    closeMenu(pid);
    EXPECT_EQ(lumet->state(), QProcess::Running);
}

TEST_F(LumetDesktop, exitFromTheMenuStoresTheStateAndRemovesTheBackdrop)
{
    QFile backdrop(lumetBackdropFile(m_desktop));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(backdrop).path()));
    ASSERT_TRUE(backdrop.open(QIODevice::WriteOnly));
    backdrop.close();

    QProcess* lumet = startLumet();
    const auto menu = openMenu(lumet->processId());
    ASSERT_TRUE(menu);
    const auto exit = find(readMenu(*menu), QStringLiteral("Exit"));
    ASSERT_TRUE(exit);
    m_desktop.click(exit->box.center());

    ASSERT_TRUE(waitForExit(lumet));
    EXPECT_EQ(lumet->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(lumet->exitCode(), 0);
    // The built-in character was shown at the default corner.
    EXPECT_EQ(storedInteger(SettingsKeys::Left), kDefaultLeft);
    EXPECT_EQ(storedInteger(SettingsKeys::Top), kDefaultTop);
    EXPECT_EQ(storedInteger(SettingsKeys::ShowLumet), 1);
    EXPECT_EQ(storedString(SettingsKeys::LumetFile),
              m_programDir + QStringLiteral("Lumets/default.swf"));
    EXPECT_FALSE(backdrop.exists());
}

TEST_F(LumetDesktop, hiddenCharacterStartsInTheTrayAlone)
{
    writeSettings(
        "\"ShowLumet\"=dword:00000000\r\n\"Left\"=dword:00000028\r\n\"Top\"=dword:0000001e");
    QProcess* lumet = startLumet();
    const qint64 pid = lumet->processId();
    const auto menu = openMenu(pid);
    ASSERT_TRUE(menu);
    const auto lines = readMenu(*menu);
    ASSERT_TRUE(find(lines, QStringLiteral("Show Lumet")));
    EXPECT_FALSE(find(lines, QStringLiteral("Hide Lumet")));
    closeMenu(pid);
    EXPECT_TRUE(ordinaryWindows(pid).empty());

    // Exit keeps the stored corner.
    m_desktop.stopProgram(lumet);
    EXPECT_EQ(storedInteger(SettingsKeys::Left), 40);
    EXPECT_EQ(storedInteger(SettingsKeys::Top), 30);
}

TEST_F(LumetDesktop, wrongTypedValueIsReportedAndTheMenuStillWorks)
{
    writeSettings("\"Left\"=\"far away\"");
    QProcess* lumet = startLumet();
    const qint64 pid = lumet->processId();

    std::optional<Window> box;
    ASSERT_TRUE(m_desktop.waitUntil([&] {
        const auto windows = ordinaryWindows(pid);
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
    ASSERT_TRUE(m_desktop.waitUntil([&] { return ordinaryWindows(pid).empty(); }));

    const auto menu = openMenu(pid);
    ASSERT_TRUE(menu);
    const auto exit = find(readMenu(*menu), QStringLiteral("Exit"));
    ASSERT_TRUE(exit);
    EXPECT_TRUE(drawnEnabled(*exit));
    m_desktop.click(exit->box.center());
    ASSERT_TRUE(waitForExit(lumet));
    EXPECT_EQ(lumet->exitCode(), 0);
    // The bad value took its default (the default corner) and was then
    // stored properly.
    EXPECT_EQ(storedInteger(SettingsKeys::Left), kDefaultLeft);
}

TEST_F(LumetDesktop, terminationSignalRunsTheExitSequence)
{
    QFile backdrop(lumetBackdropFile(m_desktop));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(backdrop).path()));
    ASSERT_TRUE(backdrop.open(QIODevice::WriteOnly));
    backdrop.close();
    writeSettings("\"Left\"=dword:00000005\r\n\"LumetFile\"=\"/gone.swf\"");

    QProcess* lumet = startLumet();
    ASSERT_TRUE(waitForTrayIcon(lumet->processId()));
    ::kill(static_cast<pid_t>(lumet->processId()), SIGTERM);
    ASSERT_TRUE(waitForExit(lumet));
    EXPECT_EQ(lumet->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(lumet->exitCode(), 0);
    // The stored file is gone: the built-in character took its place, at
    // the stored left and the default top.
    EXPECT_EQ(storedInteger(SettingsKeys::Left), 5);
    EXPECT_EQ(storedInteger(SettingsKeys::Top), kDefaultTop);
    EXPECT_EQ(storedInteger(SettingsKeys::ShowLumet), 1);
    EXPECT_EQ(storedString(SettingsKeys::LumetFile),
              m_programDir + QStringLiteral("Lumets/default.swf"));
    EXPECT_FALSE(backdrop.exists());
}

TEST_F(LumetDesktop, terminationWhileTheAboutBoxIsUpStillEndsCleanly)
{
    writeSettings("\"Top\"=dword:00000009");
    QProcess* lumet = startLumet();
    const qint64 pid = lumet->processId();
    const auto menu = openMenu(pid);
    ASSERT_TRUE(menu);
    const auto about = find(readMenu(*menu), QStringLiteral("About ..."));
    ASSERT_TRUE(about);
    m_desktop.click(about->box.center());
    ASSERT_TRUE(m_desktop.waitUntil([&] { return !ordinaryWindows(pid).empty(); }));

    ::kill(static_cast<pid_t>(pid), SIGTERM);
    ASSERT_TRUE(waitForExit(lumet));
    EXPECT_EQ(lumet->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(lumet->exitCode(), 0);
    EXPECT_EQ(storedInteger(SettingsKeys::Top), 9);
    EXPECT_EQ(storedInteger(SettingsKeys::Left), kDefaultLeft);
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
        c.inProgramFolder ? m_programDir : m_desktop.root() + QStringLiteral("/bin/");
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString record = m_desktop.root() + QStringLiteral("/started.txt");
    const QString standIn = bin + QLatin1String(c.program);
    // The real one (linked into the program folder) must not be what starts.
    QFile::remove(m_programDir + QLatin1String(c.program));
    QFile script(standIn);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho \"$*\" > '" + record.toUtf8() + ".part' && mv '" +
                 record.toUtf8() + ".part' '" + record.toUtf8() + "'\n");
    script.close();
    ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + qEnvironmentVariable("PATH"));
    m_lumet = m_desktop.startProgram(m_programDir + QStringLiteral("lumet"), {}, env);
    const auto menu = openMenu(m_lumet->processId());
    ASSERT_TRUE(menu);
    const auto item = find(readMenu(*menu), QLatin1String(c.caption));
    ASSERT_TRUE(item);
    m_desktop.click(item->box.center());

    ASSERT_TRUE(m_desktop.waitUntil([&] { return QFile::exists(record); }));
    QFile started(record);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    EXPECT_EQ(started.readAll().trimmed(), QByteArray(c.arguments));
    // lumet does not wait for what it started.
    EXPECT_EQ(m_lumet->state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(Rows, LumetLaunches,
                         ::testing::Values(LaunchCase{"screenSaverBesideLumet",
                                                      "Start Screen Saver", "nimbra", true, "/s"},
                                           LaunchCase{"screenSaverOnPath", "Start Screen Saver",
                                                      "nimbra", false, "/s"},
                                           LaunchCase{"dateAndTimeApplet", "Date and Time ...",
                                                      "gnome-control-center", false, "datetime"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
