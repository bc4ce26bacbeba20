// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing, hiding and showing the character as a user does it: the real
// lumet on a private X desktop, its tray menu driven by the keyboard and the
// mouse, checked by the stage window on screen and by what is stored at exit.
#include "shared/SettingsKeys.h"
#include "support/DesktopSession.h"
#include "support/LumetDesktopFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <optional>

namespace {

using Window = DesktopSession::Window;

const QSize kScreen(1024, 768);

// The default corner of a stage of `size`.
QPoint defaultCorner(QSize size)
{
    return {kScreen.width() - size.width() - 50, 50};
}

class CharacterDesktop : public LumetDesktopFixture
{
protected:
    QString builtMovie(const LibraryMovie& movie) const
    {
        return QStringLiteral(LUMET_APP_DIR "/Lumets/") + QLatin1String(movie.file);
    }

    qint64 startLumetPid()
    {
        QProcess* lumet = startLumet();
        return lumet ? lumet->processId() : 0;
    }

    // Ends lumet the way the session does (its exit sequence runs) and
    // returns the character file it stored.
    std::optional<QString> storedFileAtExit()
    {
        m_desktop.stopProgram(m_lumet);
        return storedString(SettingsKeys::LumetFile);
    }

    // Waits until the stage is shown at `rect`.
    bool stageShownAt(qint64 pid, const QRect& rect)
    {
        return m_desktop.waitUntil([&] {
            const auto w = stage(pid);
            return w && w->viewable && w->geometry == rect;
        });
    }
    // Waits until lumet shows no window at all: a stage that lost its place
    // on the desktop layer is still a stage on the screen.
    bool stageHidden(qint64 pid)
    {
        return m_desktop.waitUntil([&] { return shownWindows(pid).empty(); });
    }

    // Picks the `down`-th entry of the "Lumet Files" submenu (0: the first
    // file) with the keyboard.
    bool pickFromLumetFiles(qint64 pid, int down)
    {
        if (!openMenu(pid))
            return false;
        // "About ...", then "Lumet Files" (the separator is skipped); Right
        // opens the submenu on its first entry.
        m_desktop.key(QStringLiteral("Down Down Right"));
        if (!m_desktop.waitUntil([&] { return m_desktop.popupsOf(pid).size() >= 2; }))
            return false;
        for (int i = 0; i < down; ++i)
            m_desktop.key(QStringLiteral("Down"));
        return m_desktop.key(QStringLiteral("Return"));
    }

    // Waits for a plain message box of lumet that says `text`, then closes
    // it with its OK button (Return).
    bool answerMessage(qint64 pid, const QString& text)
    {
        std::optional<Window> box;
        QString said;
        const QString want = DesktopSession::normalised(text);
        const bool seen = m_desktop.waitUntil(
            [&] {
                const auto shown = dialogs(pid);
                if (shown.empty())
                    return false;
                box = shown.back();
                said.clear();
                for (const auto& line : m_desktop.readText(m_desktop.grab(box->geometry)))
                    said += DesktopSession::normalised(line.text);
                return DesktopSession::containsNearly(said, want, 3);
            },
            30000, 200);
        if (!seen) {
            std::cerr << "message read: " << said.toStdString() << "\n";
            return false;
        }
        m_desktop.click(box->geometry.center());
        m_desktop.key(QStringLiteral("Return"));
        return m_desktop.waitUntil([&] {
            for (const Window& w : m_desktop.windowsOf(pid))
                if (w.id == box->id && w.viewable)
                    return false;
            return true;
        });
    }
};

// The start-up choice by play mode, seen as the stage's size and place (the
// rules themselves are the library's and the main window's tests).
struct StartCase
{
    const char* name;
    const char* settings; // "<lib>/" stands for the library folder
    const LibraryMovie* shown;
};

void PrintTo(const StartCase& c, std::ostream* os)
{
    *os << c.name;
}

class CharacterStartUp : public CharacterDesktop, public ::testing::WithParamInterface<StartCase>
{
};

TEST_P(CharacterStartUp, showsTheFileOfThePlayMode)
{
    const StartCase& c = GetParam();
    QByteArray settings(c.settings);
    settings.replace("<lib>/", library().toUtf8());
    writeSettings(settings);
    const qint64 pid = startLumetPid();
    ASSERT_GT(pid, 0);

    const QRect shown(defaultCorner(c.shown->size), c.shown->size);
    EXPECT_TRUE(stageShownAt(pid, shown)) << describeStage(pid);
    EXPECT_TRUE(waitForMovieDrawn(shown, *c.shown));
    EXPECT_EQ(storedFileAtExit(), libraryFile(*c.shown));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CharacterStartUp,
    ::testing::Values(
        StartCase{"orderShowsTheNextFile",
                  "\"LumetPlayMode\"=dword:00000001\r\n\"LumetFile\"=\"<lib>/puff.swf\"",
                  &kRoboMovie},
        StartCase{"assignedShowsTheSameFile",
                  "\"LumetPlayMode\"=dword:00000003\r\n\"LumetFile\"=\"<lib>/puff.swf\"",
                  &kPuffMovie}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CharacterDesktop, fileChosenFromTheSubmenuByKeyboardIsShownAndStored)
{
    const qint64 pid = startLumetPid();
    ASSERT_GT(pid, 0);
    const QPoint corner = defaultCorner(kDefaultMovie.size);
    ASSERT_TRUE(stageShownAt(pid, QRect(corner, kDefaultMovie.size))) << describeStage(pid);

    // default.swf, puff.swf, robo.swf: the second one.
    ASSERT_TRUE(pickFromLumetFiles(pid, 1));
    // The corner stays; the stage takes the new movie's size.
    const QRect puff(corner, kPuffMovie.size);
    EXPECT_TRUE(stageShownAt(pid, puff)) << describeStage(pid);
    EXPECT_TRUE(waitForMovieDrawn(puff, kPuffMovie));
    EXPECT_EQ(storedFileAtExit(), libraryFile(kPuffMovie));
}

TEST_F(CharacterDesktop, submenuChoiceNearTheEdgeIsPulledBackOnScreen)
{
    // Hidden at start-up with a corner that leaves no room for robo.swf.
    writeSettings("\"ShowLumet\"=dword:00000000\r\n\"Left\"=dword:000003e8\r\n"
                  "\"Top\"=dword:000002ee"); // 1000, 750
    const qint64 pid = startLumetPid();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(pickFromLumetFiles(pid, 2));
    const QPoint pulledBack(kScreen.width() - kRoboMovie.size.width(),
                            kScreen.height() - kRoboMovie.size.height());
    EXPECT_TRUE(stageShownAt(pid, QRect(pulledBack, kRoboMovie.size))) << describeStage(pid);
}

TEST_F(CharacterDesktop, selectLumetFileShowsAFileFromAnywhere)
{
    const QString own = m_desktop.root() + QStringLiteral("/my movies/robo copy.swf");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(own).path()));
    ASSERT_TRUE(QFile::copy(builtMovie(kRoboMovie), own));
    const qint64 pid = startLumetPid();
    ASSERT_GT(pid, 0);
    const QPoint corner = defaultCorner(kDefaultMovie.size);
    ASSERT_TRUE(stageShownAt(pid, QRect(corner, kDefaultMovie.size))) << describeStage(pid);

    // The three files, then "Select Lumet File...".
    ASSERT_TRUE(pickFromLumetFiles(pid, 3));
    ASSERT_TRUE(m_desktop.waitUntil([&] {
        const auto shown = dialogs(pid);
        return std::any_of(shown.begin(), shown.end(),
                           [](const Window& w) { return w.name == QLatin1String("Open"); });
    }));
    // The name goes into the dialog's file name field, which has the focus.
    ASSERT_EQ(m_desktop.runTool(
                  QStringLiteral("xdotool"),
                  {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), own}),
              0);
    m_desktop.key(QStringLiteral("Return"));

    // The dialog's rule keeps the corner (robo.swf still fits on screen).
    EXPECT_TRUE(stageShownAt(pid, QRect(corner, kRoboMovie.size))) << describeStage(pid);
    EXPECT_EQ(storedFileAtExit(), own);
}

TEST_F(CharacterDesktop, hideAndShowLumetFromTheMenu)
{
    const qint64 pid = startLumetPid();
    ASSERT_GT(pid, 0);
    const QRect shown(defaultCorner(kDefaultMovie.size), kDefaultMovie.size);
    ASSERT_TRUE(stageShownAt(pid, shown)) << describeStage(pid);
    ASSERT_TRUE(waitForMovieDrawn(shown, kDefaultMovie));

    ASSERT_TRUE(clickMenuItem(pid, QStringLiteral("Hide Lumet")));
    EXPECT_TRUE(stageHidden(pid)) << describeStage(pid);
    ASSERT_TRUE(clickMenuItem(pid, QStringLiteral("Show Lumet")));
    EXPECT_TRUE(stageShownAt(pid, shown)) << describeStage(pid);
    EXPECT_TRUE(waitForMovieDrawn(shown, kDefaultMovie));

    // Hidden again, then another file from the submenu: shown with it.
    ASSERT_TRUE(clickMenuItem(pid, QStringLiteral("Hide Lumet")));
    ASSERT_TRUE(stageHidden(pid)) << describeStage(pid);
    ASSERT_TRUE(pickFromLumetFiles(pid, 1));
    const QRect puff(shown.topLeft(), kPuffMovie.size);
    EXPECT_TRUE(stageShownAt(pid, puff)) << describeStage(pid);
    EXPECT_TRUE(waitForMovieDrawn(puff, kPuffMovie));
}

TEST_F(CharacterDesktop, characterHiddenAtStartUpIsBuiltAtTheStoredCornerWhenShown)
{
    writeSettings("\"ShowLumet\"=dword:00000000\r\n\"Left\"=dword:00000028\r\n"
                  "\"Top\"=dword:0000001e"); // 40, 30
    const qint64 pid = startLumetPid();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(clickMenuItem(pid, QStringLiteral("Show Lumet")));
    const QRect shown(QPoint(40, 30), kDefaultMovie.size);
    EXPECT_TRUE(stageShownAt(pid, shown)) << describeStage(pid);
    EXPECT_TRUE(waitForMovieDrawn(shown, kDefaultMovie));
}

TEST_F(CharacterDesktop, showLumetWhenTheFileHasGoneAsksForOne)
{
    const QString own = m_desktop.root() + QStringLiteral("/own.swf");
    ASSERT_TRUE(QFile::copy(builtMovie(kPuffMovie), own));
    writeSettings("\"ShowLumet\"=dword:00000000\r\n\"LumetFile\"=\"" + own.toUtf8() + "\"");
    const qint64 pid = startLumetPid();
    ASSERT_GT(pid, 0);
    // Up and running (its menu opens) before the file goes.
    ASSERT_TRUE(openMenu(pid));
    ASSERT_TRUE(closeMenu(pid));
    ASSERT_TRUE(QFile::remove(own));

    ASSERT_TRUE(clickMenuItem(pid, QStringLiteral("Show Lumet")));
    EXPECT_TRUE(answerMessage(pid, QStringLiteral("Please select a flash lumet file.")));
    EXPECT_TRUE(stageHidden(pid)) << describeStage(pid);
    EXPECT_EQ(storedFileAtExit(), QString());
}

TEST_F(CharacterDesktop, libraryFileThatHasGoneIsReported)
{
    const qint64 pid = startLumetPid();
    ASSERT_GT(pid, 0);
    const QRect shown(defaultCorner(kDefaultMovie.size), kDefaultMovie.size);
    ASSERT_TRUE(stageShownAt(pid, shown)) << describeStage(pid);
    ASSERT_TRUE(QFile::remove(libraryFile(kRoboMovie)));

    ASSERT_TRUE(pickFromLumetFiles(pid, 2));
    EXPECT_TRUE(answerMessage(pid, QStringLiteral("The lumet file does not exist.")));
    // Nothing else changed.
    EXPECT_TRUE(stageShownAt(pid, shown)) << describeStage(pid);
    EXPECT_EQ(storedFileAtExit(), libraryFile(kDefaultMovie));
}

// A start-up build that fails (the backdrop cannot be written where a folder
// stands in its place) leaves no window behind: the menu offers "Show Lumet",
// which builds the stage once it can be.
TEST_F(CharacterDesktop, stageThatCannotBeBuiltAtStartUpIsNotShownAndShowLumetBuildsIt)
{
    const QString blocker = backdropFile() + QStringLiteral("/keep");
    ASSERT_TRUE(QDir().mkpath(blocker));
    const qint64 pid = startLumetPid();
    ASSERT_GT(pid, 0);
    std::optional<Window> box;
    ASSERT_TRUE(m_desktop.waitUntil(
        [&] {
            const auto shown = dialogs(pid);
            if (!shown.empty())
                box = shown.back();
            return box.has_value();
        },
        60000))
        << "no error box";
    m_desktop.click(box->geometry.center());
    m_desktop.key(QStringLiteral("Return"));
    ASSERT_TRUE(m_desktop.waitUntil([&] { return dialogs(pid).empty(); }));

    EXPECT_TRUE(stageHidden(pid)) << describeStage(pid);
    const auto menu = openMenu(pid);
    ASSERT_TRUE(menu);
    EXPECT_TRUE(readMenu(*menu, {QStringLiteral("Show Lumet")}));
    ASSERT_TRUE(closeMenu(pid));

    ASSERT_TRUE(QDir(backdropFile()).removeRecursively());
    ASSERT_TRUE(clickMenuItem(pid, QStringLiteral("Show Lumet")));
    EXPECT_TRUE(stageShownAt(pid, QRect(defaultCorner(kDefaultMovie.size), kDefaultMovie.size)))
        << describeStage(pid);
}

// A header that declares 8000 x 8000 pixels: the stage fits the monitor,
// square as the movie.
TEST_F(CharacterDesktop, hugeMovieGetsAStageNoLargerThanTheMonitor)
{
    const QString huge = m_desktop.root() + QStringLiteral("/huge.swf");
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // "FWS" 6, its length, a frame rectangle of 19-bit fields 0..160000
    // twips both ways, 24 frames a second, one frame, the end tag.
    const char header[] = "FWS\x06\x19\x00\x00\x00\x98\x00\x00\x4e\x20\x00\x00\x01"
                          "\x38\x80\x00\x00\x18\x01\x00\x00\x00";
    ASSERT_EQ(file.write(header, sizeof header - 1), 25);
    file.close();
    writeSettings("\"LumetPlayMode\"=dword:00000003\r\n\"LumetFile\"=\"" + huge.toUtf8() + "\"");

    const qint64 pid = startLumetPid();
    ASSERT_GT(pid, 0);
    // As high as the screen: at its top, so that none of it is cut off.
    const QSize fitted(768, 768);
    EXPECT_TRUE(stageShownAt(pid, QRect(QPoint(defaultCorner(fitted).x(), 0), fitted)))
        << describeStage(pid);
}

// The tray menu answers while a message box is up, showing every command
// disabled.
TEST_F(CharacterDesktop, menuOpensWithCommandsDisabledWhileAMessageIsUp)
{
    const QString own = m_desktop.root() + QStringLiteral("/own.swf");
    ASSERT_TRUE(QFile::copy(builtMovie(kPuffMovie), own));
    writeSettings("\"ShowLumet\"=dword:00000000\r\n\"LumetFile\"=\"" + own.toUtf8() + "\"");
    const qint64 pid = startLumetPid();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(openMenu(pid));
    ASSERT_TRUE(closeMenu(pid));
    ASSERT_TRUE(QFile::remove(own));
    ASSERT_TRUE(clickMenuItem(pid, QStringLiteral("Show Lumet")));
    ASSERT_TRUE(m_desktop.waitUntil([&] { return !dialogs(pid).empty(); })) << "no message";

    const auto menu = openMenu(pid);
    ASSERT_TRUE(menu);
    const QStringList commands = {QStringLiteral("About ..."), QStringLiteral("Lumet Files"),
                                  QStringLiteral("Start Screen Saver"), QStringLiteral("Exit")};
    const auto text = readMenu(*menu, commands);
    ASSERT_TRUE(text);
    for (const QString& caption : commands)
        EXPECT_FALSE(drawnEnabled(*text->find(caption))) << caption.toStdString();
    ASSERT_TRUE(closeMenu(pid));
    EXPECT_TRUE(answerMessage(pid, QStringLiteral("Please select a flash lumet file.")));
}

} // namespace
