// SPDX-License-Identifier: GPL-3.0-or-later
// lumet on an X desktop without any tray (openbox alone): the character is
// the only way to the menu, so it is shown whatever was stored, the user is
// told so once, and a second start brings a hidden character back.
#include "support/LumetDesktopFixture.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

class NoTrayDesktopTest : public LumetDesktopFixture
{
protected:
    NoTrayDesktopTest() : LumetDesktopFixture(DesktopSession::Options{.tray = false}) {}

    std::optional<Window> messageBox(qint64 pid)
    {
        for (const Window& w : dialogs(pid))
            if (w.viewable && w.name == QLatin1String("Lumet"))
                return w;
        return std::nullopt;
    }
    bool stageShown(qint64 pid)
    {
        const std::optional<Window> s = stage(pid);
        return s && s->viewable;
    }
};

TEST_F(NoTrayDesktopTest, hiddenCharacterIsShownToldOnceAndBroughtBackByASecondStart)
{
    writeSettings("\"ShowLumet\"=dword:00000000\r\n\"Left\"=dword:00000064\r\n"
                  "\"Top\"=dword:00000064\r\n");
    QProcess* lumet = startLumet();
    ASSERT_NE(lumet, nullptr);
    const qint64 pid = lumet->processId();

    // The stored hidden state is not kept: the character shows, with the
    // message over it.
    std::optional<Window> box;
    ASSERT_TRUE(m_desktop.waitUntil([&] { return (box = messageBox(pid)).has_value(); }, 90000))
        << describeStage(pid);
    ASSERT_TRUE(stageShown(pid)) << describeStage(pid);
    QString text;
    ASSERT_TRUE(m_desktop.waitUntil(
        [&] {
            text.clear();
            for (const auto& line : m_desktop.readText(m_desktop.grab(box->geometry)))
                text += DesktopSession::normalised(line.text);
            return DesktopSession::containsNearly(
                       text, QStringLiteral("nonotificationareawasfound"), 3) &&
                   DesktopSession::containsNearly(text, QStringLiteral("rightclickthecharacter"),
                                                  3);
        },
        30000, 500))
        << text.toStdString();
    ASSERT_TRUE(m_desktop.key(QStringLiteral("Return")));
    ASSERT_TRUE(m_desktop.waitUntil([&] { return !messageBox(pid); })) << "OK did not close it";
    const QRect area(QPoint(100, 100), kDefaultMovie.size);
    ASSERT_TRUE(waitForMovieDrawn(area, kDefaultMovie));

    // "Hide Lumet" from the character's own menu (its third item).
    ASSERT_TRUE(openStageMenu(pid, area.center()));
    ASSERT_TRUE(m_desktop.key(QStringLiteral("Down Down Down Return")));
    ASSERT_TRUE(m_desktop.waitUntil([&] { return !stageShown(pid); })) << describeStage(pid);

    // A second start brings it back, and goes.
    QProcess* second = m_desktop.startProgram(programDir() + QStringLiteral("lumet"));
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(waitForExit(second));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(m_desktop.waitUntil([&] { return stageShown(pid); })) << describeStage(pid);
    EXPECT_TRUE(waitForMovieDrawn(area, kDefaultMovie));
    // Said once: not again for the second start.
    EXPECT_FALSE(messageBox(pid));
}

// With a tray the second start leaves the running one alone, as before.
class TrayDesktopTest : public LumetDesktopFixture
{
};

TEST_F(TrayDesktopTest, secondStartLeavesAHiddenCharacterHidden)
{
    writeSettings("\"ShowLumet\"=dword:00000000\r\n");
    QProcess* lumet = startLumet();
    ASSERT_NE(lumet, nullptr);
    ASSERT_TRUE(waitForTrayIcon(lumet->processId()));
    QProcess* second = m_desktop.startProgram(programDir() + QStringLiteral("lumet"));
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(waitForExit(second));
    EXPECT_EQ(second->exitCode(), 0);
    // Given the time a request would take to be served.
    m_desktop.waitUntil([] { return false; }, 2000);
    const std::optional<Window> s = stage(lumet->processId());
    EXPECT_FALSE(s && s->viewable);
    EXPECT_TRUE(dialogs(lumet->processId()).empty()) << "no message with a tray";
}

} // namespace
