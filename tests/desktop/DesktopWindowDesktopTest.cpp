// SPDX-License-Identifier: GPL-3.0-or-later
// The stage on desktops that draw their own desktop window (xfdesktop on
// Xfce, caja on MATE): above that window whichever started first and after
// clicks on the empty desktop, below normal windows.
#include "support/CaseName.h"
#include "support/DesktopSession.h"
#include "support/LumetDesktopFixture.h"

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Desktop = DesktopSession::Desktop;
using Window = DesktopSession::Window;

// Where the built-in character first stands on the 1024 x 768 screen.
const QRect kStage(QPoint(1024 - 160 - 50, 50), kDefaultMovie.size);

struct OrderCase
{
    const char* what;
    Desktop desktop;
    bool desktopWindowFirst; // else it starts after lumet, as at a login with autostart
};

void PrintTo(const OrderCase& c, std::ostream* os)
{
    *os << c.what;
}

DesktopSession::Options optionsFor(const OrderCase& c)
{
    DesktopSession::Options options;
    options.desktop = c.desktop;
    options.desktopWindow = c.desktopWindowFirst;
    return options;
}

class DesktopWindowOrder : public LumetDesktopFixture,
                           public ::testing::WithParamInterface<OrderCase>
{
protected:
    DesktopWindowOrder() : LumetDesktopFixture(optionsFor(GetParam())) {}

    // Where `window` stands in the window manager's stacking order (bottom
    // first); -1 when it is not in it.
    int level(quint32 window) const
    {
        const std::vector<quint32> stack = m_desktop.stacking();
        const auto it = std::find(stack.begin(), stack.end(), window);
        return it == stack.end() ? -1 : static_cast<int>(it - stack.begin());
    }

    // The stage above the desktop's own window, and the character seen.
    bool stageOnTop()
    {
        const auto desktop = m_desktop.desktopWindow();
        const auto shown = stage(lumetPid());
        return desktop && shown && level(shown->id) > level(*desktop) &&
               pixelsOf(kStage, kDefaultMovie.body) > 1500;
    }

    // For a failure: both windows' places in the stacking order, what shows
    // of the character, and the server's own order of the top-level windows.
    std::string describeOrder()
    {
        const auto desktop = m_desktop.desktopWindow();
        const auto shown = stage(lumetPid());
        return "desktop window at " + std::to_string(desktop ? level(*desktop) : -2) +
               ", stage at " + std::to_string(shown ? level(shown->id) : -2) +
               ", character pixels " + std::to_string(pixelsOf(kStage, kDefaultMovie.body)) + "\n" +
               topLevels();
    }

    std::string topLevels()
    {
        QByteArray out;
        m_desktop.runTool(QStringLiteral("xwininfo"),
                          {QStringLiteral("-root"), QStringLiteral("-children")}, &out);
        return out.toStdString();
    }

    // `condition` holds now and for the next `ms` milliseconds: a window
    // manager that raises the desktop window does so within that time. One
    // look that falls between a raise and the stage's answer to it is no
    // failure; two in a row are.
    bool holdsFor(const std::function<bool()>& condition, int ms)
    {
        int missed = condition() ? 0 : 1;
        const bool broke = m_desktop.waitUntil(
            [&] {
                missed = condition() ? 0 : missed + 1;
                return missed >= 2;
            },
            ms, 100);
        return !broke && condition();
    }
};

TEST_P(DesktopWindowOrder, stageStaysAboveTheDesktopWindowAndBelowWindows)
{
    QProcess* lumet = startLumet();
    ASSERT_TRUE(lumet);
    ASSERT_TRUE(waitForMovieDrawn(kStage, kDefaultMovie)) << describeStage(lumetPid());
    if (!GetParam().desktopWindowFirst) {
        const QDateTime before = QDateTime::currentDateTime();
        ASSERT_TRUE(m_desktop.startDesktopWindow()) << m_desktop.lastError().toStdString();
        // The desktop it draws is copied anew: the stage does not stand on
        // the bare root it first copied.
        EXPECT_TRUE(m_desktop.waitUntil([&] {
            return QFileInfo(backdropFile()).lastModified() > before;
        })) << "no rebuild after the desktop window started";
    }
    EXPECT_TRUE(m_desktop.waitUntil([&] { return stageOnTop(); })) << describeStage(lumetPid());

    // Clicks on the empty desktop raise its window; the stage comes back on
    // top of it.
    for (const QPoint at : {QPoint(400, 450), QPoint(600, 300)}) {
        ASSERT_TRUE(m_desktop.click(at));
        EXPECT_TRUE(m_desktop.waitUntil([&] { return stageOnTop(); }))
            << "after a click at " << at.x() << "," << at.y();
        EXPECT_TRUE(holdsFor([&] { return stageOnTop(); }, 2000))
            << "after a click at " << at.x() << "," << at.y() << ": " << describeOrder();
    }

    // A normal window over the stage stays over it, also after a click on
    // the desktop; the stage keeps out of the taskbar and the pager.
    QProcess* note = m_desktop.startProgram(
        QStringLiteral("xmessage"),
        {QStringLiteral("-geometry"), QStringLiteral("300x200+700+60"), QStringLiteral("note")});
    ASSERT_TRUE(note);
    std::optional<Window> noteWindow;
    ASSERT_TRUE(m_desktop.waitUntil([&] {
        for (const Window& w : m_desktop.windows())
            if (w.viewable && w.wmClass == QLatin1String("Xmessage") && level(w.id) >= 0)
                noteWindow = w;
        return noteWindow.has_value();
    }));
    ASSERT_TRUE(m_desktop.click(QPoint(400, 450)));
    EXPECT_TRUE(holdsFor(
        [&] {
            const auto shown = stage(lumetPid());
            return shown && level(noteWindow->id) > level(shown->id);
        },
        2000));
    const auto shown = stage(lumetPid());
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->netWmState.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")));
    EXPECT_TRUE(shown->netWmState.contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER")));
}

INSTANTIATE_TEST_SUITE_P(Desktops, DesktopWindowOrder,
                         ::testing::Values(OrderCase{"XfceDesktopFirst", Desktop::Xfce, true},
                                           OrderCase{"XfceLumetFirst", Desktop::Xfce, false},
                                           OrderCase{"MateDesktopFirst", Desktop::Mate, true},
                                           OrderCase{"MateLumetFirst", Desktop::Mate, false}),
                         caseName<OrderCase>);

} // namespace
