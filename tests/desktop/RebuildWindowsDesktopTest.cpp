// SPDX-License-Identifier: GPL-3.0-or-later
// The user's windows around a rebuild of the copied backdrop: the copy
// uncovers the desktop for a moment, and afterwards every window is as it
// was, the ones the user had minimised still minimised.
#include "support/CaseName.h"
#include "support/DesktopSession.h"
#include "support/LumetDesktopFixture.h"

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using Desktop = DesktopSession::Desktop;
using Window = DesktopSession::Window;

const QRect kStage(QPoint(1024 - 160 - 50, 50), kDefaultMovie.size);
const QRect kDropped(QPoint(600, 380), kDefaultMovie.size);

struct WindowsCase
{
    const char* what;
    Desktop desktop;
};

void PrintTo(const WindowsCase& c, std::ostream* os)
{
    *os << c.what;
}

class RebuildWindows : public LumetDesktopFixture, public ::testing::WithParamInterface<WindowsCase>
{
protected:
    // Drags the character from its first place to kDropped and waits until
    // the stage is built and drawn there.
    void dragAndWaitForTheRebuild()
    {
        const QDateTime dragged = QDateTime::currentDateTime();
        dragStage(kStage.center(), kDropped.center());
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_desktop.waitUntil([&] {
            return QFileInfo(backdropFile()).lastModified() > dragged;
        })) << "no rebuild after the drag";
        ASSERT_TRUE(waitForMovieDrawn(kDropped, kDefaultMovie)) << describeStage(lumetPid());
    }

    RebuildWindows() : LumetDesktopFixture(DesktopSession::Options{.desktop = GetParam().desktop})
    {
    }

    // A small window of the user's, titled `title`, once managed.
    std::optional<Window> openWindow(const QString& title, const QPoint& at)
    {
        if (!m_desktop.startProgram(QStringLiteral("xmessage"),
                                    {QStringLiteral("-title"), title, QStringLiteral("-geometry"),
                                     QStringLiteral("220x90+%1+%2").arg(at.x()).arg(at.y()),
                                     title}))
            return std::nullopt;
        std::optional<Window> window;
        m_desktop.waitUntil([&] { return (window = find(title)) && window->viewable; });
        return window;
    }

    std::optional<Window> find(const QString& title) const
    {
        const std::vector<quint32> managed = m_desktop.stacking();
        for (const Window& w : m_desktop.windows())
            if (w.name == title && std::find(managed.begin(), managed.end(), w.id) != managed.end())
                return w;
        return std::nullopt;
    }

    bool shown(const QString& title) const
    {
        const auto w = find(title);
        return w && w->viewable && !w->netWmState.contains(QStringLiteral("_NET_WM_STATE_HIDDEN"));
    }

    bool minimised(const QString& title) const
    {
        const auto w = find(title);
        return w && !w->viewable && w->netWmState.contains(QStringLiteral("_NET_WM_STATE_HIDDEN"));
    }

    bool showingDesktop()
    {
        QByteArray out;
        m_desktop.runTool(QStringLiteral("xprop"),
                          {QStringLiteral("-root"), QStringLiteral("_NET_SHOWING_DESKTOP")}, &out);
        return out.contains("= 1");
    }
};

TEST_P(RebuildWindows, windowsComeBackAsTheyWereAfterEachCopy)
{
    const QString open = QStringLiteral("open window");
    const QString hidden = QStringLiteral("minimised window");
    ASSERT_TRUE(openWindow(open, QPoint(60, 120)));
    const auto other = openWindow(hidden, QPoint(60, 300));
    ASSERT_TRUE(other);
    ASSERT_EQ(m_desktop.runTool(QStringLiteral("xdotool"),
                                {QStringLiteral("windowminimize"), QString::number(other->id)}),
              0);
    ASSERT_TRUE(m_desktop.waitUntil([&] { return minimised(hidden); }));

    // The first build copies the desktop too.
    ASSERT_TRUE(startLumet());
    ASSERT_TRUE(waitForMovieDrawn(kStage, kDefaultMovie)) << describeStage(lumetPid());
    EXPECT_TRUE(m_desktop.waitUntil([&] { return shown(open) && minimised(hidden); }))
        << "after the first build";

    ASSERT_NO_FATAL_FAILURE(dragAndWaitForTheRebuild());
    EXPECT_TRUE(m_desktop.waitUntil([&] { return shown(open) && minimised(hidden); }))
        << "after the rebuild";
    EXPECT_FALSE(showingDesktop());
}

// A user who had shown the desktop keeps it shown: lumet takes back only
// what it did itself.
class RebuildWindowsShownDesktop : public RebuildWindows
{
};

TEST_P(RebuildWindowsShownDesktop, aDesktopTheUserShowedStaysShown)
{
    const QString open = QStringLiteral("open window");
    ASSERT_TRUE(openWindow(open, QPoint(60, 120)));
    ASSERT_TRUE(startLumet());
    ASSERT_TRUE(waitForMovieDrawn(kStage, kDefaultMovie)) << describeStage(lumetPid());
    ASSERT_TRUE(m_desktop.waitUntil([&] { return shown(open); }));

    ASSERT_EQ(
        m_desktop.runTool(QStringLiteral("wmctrl"), {QStringLiteral("-k"), QStringLiteral("on")}),
        0);
    ASSERT_TRUE(m_desktop.waitUntil([&] { return showingDesktop() && !shown(open); }));
    ASSERT_NO_FATAL_FAILURE(dragAndWaitForTheRebuild());
    EXPECT_TRUE(showingDesktop());
    EXPECT_FALSE(shown(open));
}

INSTANTIATE_TEST_SUITE_P(Desktops, RebuildWindowsShownDesktop,
                         ::testing::Values(WindowsCase{"Openbox", Desktop::Openbox}),
                         caseName<WindowsCase>);

INSTANTIATE_TEST_SUITE_P(Desktops, RebuildWindows,
                         ::testing::Values(WindowsCase{"Openbox", Desktop::Openbox},
                                           WindowsCase{"Xfce", Desktop::Xfce},
                                           WindowsCase{"Mate", Desktop::Mate}),
                         caseName<WindowsCase>);

} // namespace
