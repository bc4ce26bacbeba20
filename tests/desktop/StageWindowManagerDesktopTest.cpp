// SPDX-License-Identifier: GPL-3.0-or-later
// The stage and the window manager: the character is not a window to close.
// A click on it neither takes the keyboard nor makes it the window that
// Alt+F4 or the window menu act on, and a close request sent to it anyway
// leaves lumet running with nothing stored. A click still drags it and a
// right click still opens the menu.
#include "support/CaseName.h"
#include "support/DesktopSession.h"
#include "support/LumetDesktopFixture.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using Desktop = DesktopSession::Desktop;

const QRect kStage(QPoint(1024 - 160 - 50, 50), kDefaultMovie.size);
const QRect kDropped(QPoint(500, 360), kDefaultMovie.size);

struct WindowManagerCase
{
    const char* what;
    Desktop desktop;
    // The window manager's _NET_WM_ALLOWED_ACTIONS follows the stage's
    // hints. xfwm4 4.18 lists Close and Fullscreen for windows of the
    // desktop type (xfdesktop's too) whatever the hints say: there only
    // what a close does is checked.
    bool listsAllowedActions;
};

void PrintTo(const WindowManagerCase& c, std::ostream* os)
{
    *os << c.what;
}

class StageWindowManager : public LumetDesktopFixture,
                           public ::testing::WithParamInterface<WindowManagerCase>
{
protected:
    StageWindowManager()
        : LumetDesktopFixture(DesktopSession::Options{.desktop = GetParam().desktop})
    {
    }

    QByteArray settingsBytes() const
    {
        QFile file(settingsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The window an xprop line names ("... window id # 0x1a00007").
    quint32 windowOf(const QStringList& xpropArgs)
    {
        QByteArray out;
        m_desktop.runTool(QStringLiteral("xprop"), xpropArgs, &out);
        const int at = out.lastIndexOf("0x");
        return at < 0 ? 0 : out.mid(at).trimmed().toUInt(nullptr, 16);
    }

    quint32 focusWindow()
    {
        QByteArray out;
        m_desktop.runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}, &out);
        return out.trimmed().toUInt();
    }

    bool isLumetWindow(quint32 id)
    {
        for (const Window& w : m_desktop.windowsOf(lumetPid()))
            if (w.id == id)
                return true;
        return false;
    }

    QByteArray allowedActions(quint32 window)
    {
        QByteArray out;
        m_desktop.runTool(QStringLiteral("xprop"),
                          {QStringLiteral("-id"), QString::number(window),
                           QStringLiteral("_NET_WM_ALLOWED_ACTIONS")},
                          &out);
        return out;
    }
};

TEST_P(StageWindowManager, closeKeysWindowMenuAndCloseRequestLeaveLumetRunning)
{
    writeSettings("\"ShowLumet\"=dword:00000001");
    ASSERT_TRUE(startLumet());
    ASSERT_TRUE(waitForMovieDrawn(kStage, kDefaultMovie)) << describeStage(lumetPid());
    const auto shown = stage(lumetPid());
    ASSERT_TRUE(shown);
    const QByteArray stored = settingsBytes();

    // Nothing to close, maximise or make full screen is offered for it.
    const QByteArray actions = allowedActions(shown->id);
    for (const char* action : {"_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                               "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_FULLSCREEN"}) {
        if (GetParam().listsAllowedActions) {
            EXPECT_FALSE(actions.contains(action)) << actions.constData();
        }
    }

    // A click on the character, then the window manager's close key and the
    // "Close" of its window menu (Alt+Space, C).
    ASSERT_TRUE(m_desktop.click(kStage.center()));
    ASSERT_TRUE(m_desktop.key(QStringLiteral("alt+F4")));
    ASSERT_TRUE(m_desktop.click(kStage.center()));
    ASSERT_TRUE(m_desktop.key(QStringLiteral("alt+space")));
    ASSERT_TRUE(m_desktop.key(QStringLiteral("c")));
    ASSERT_TRUE(m_desktop.key(QStringLiteral("Escape")));
    // A close request straight to the window manager for the stage.
    EXPECT_EQ(
        m_desktop.runTool(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"),
                                                     QStringLiteral("0x%1").arg(shown->id, 0, 16)}),
        0);

    // lumet is still there and answers: a right click opens its menu, and a
    // drag moves the character and builds it anew at its new place, long
    // enough for any close that was under way to have arrived.
    ASSERT_TRUE(m_desktop.click(kStage.center(), 3));
    EXPECT_TRUE(m_desktop.waitUntil([&] { return !m_desktop.popupsOf(lumetPid()).empty(); }))
        << "no menu on a right click";
    ASSERT_TRUE(closeMenu(lumetPid()));
    ASSERT_NO_FATAL_FAILURE(dragStage(kStage.center(), kDropped.center()));
    ASSERT_TRUE(waitForMovieDrawn(kDropped, kDefaultMovie)) << describeStage(lumetPid());

    EXPECT_EQ(m_lumet->state(), QProcess::Running);
    ASSERT_TRUE(stage(lumetPid()));
    EXPECT_EQ(settingsBytes(), stored) << "something was stored";
    // The clicks gave it neither the keyboard nor the active window.
    EXPECT_FALSE(isLumetWindow(focusWindow()));
    EXPECT_FALSE(
        isLumetWindow(windowOf({QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")})));
}

INSTANTIATE_TEST_SUITE_P(Desktops, StageWindowManager,
                         ::testing::Values(WindowManagerCase{"Openbox", Desktop::Openbox, true},
                                           WindowManagerCase{"Xfce", Desktop::Xfce, false}),
                         caseName<WindowManagerCase>);

} // namespace
