// SPDX-License-Identifier: GPL-3.0-or-later
// A stored corner where the monitors no longer show the character: a
// monitor unplugged since, a gap in the layout, a stage half off its
// monitor. At start the character comes fully onto a monitor, drawn over a
// backdrop copied from the desktop there, not black.
#include "shared/SettingsKeys.h"
#include "support/CaseName.h"
#include "support/DesktopSession.h"
#include "support/LumetDesktopFixture.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// xrandr --setmonitor's name and geometry; the first is the primary.
struct Monitor
{
    const char* name;
    QRect geometry;
};

struct MonitorsCase
{
    const char* what;
    QSize screen;
    std::vector<Monitor> monitors; // none: the screen's own one
    QPoint corner;                 // stored as "Left", "Top"
    QRect expected;
};

void PrintTo(const MonitorsCase& c, std::ostream* os)
{
    *os << c.what;
}

const QColor kWallpaper(0xc0, 0x80, 0x40);

class StageMonitors : public LumetDesktopFixture, public ::testing::WithParamInterface<MonitorsCase>
{
protected:
    StageMonitors() : LumetDesktopFixture(DesktopSession::Options{GetParam().screen}) {}

    void setMonitors()
    {
        bool first = true;
        for (const Monitor& m : GetParam().monitors) {
            const QRect g = m.geometry;
            // The primary takes the screen's output, so that the screen's
            // own monitor over everything goes.
            const QString name = first ? QStringLiteral("*%1").arg(QLatin1String(m.name))
                                       : QString::fromLatin1(m.name);
            ASSERT_EQ(
                m_desktop.runTool(QStringLiteral("xrandr"),
                                  {QStringLiteral("--setmonitor"), name,
                                   QStringLiteral("%1/300x%2/200+%3+%4")
                                       .arg(g.width())
                                       .arg(g.height())
                                       .arg(g.x())
                                       .arg(g.y()),
                                   first ? QStringLiteral("screen") : QStringLiteral("none")}),
                0);
            first = false;
        }
    }

    // The share of the stage's transparent parts (along its sides, where
    // default.swf draws nothing) that shows the wallpaper's colour.
    double wallpaperShare(const QRect& stage)
    {
        const QImage shot = m_desktop.grab(stage);
        int points = 0;
        int matching = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                if (x >= 6 && x < shot.width() - 6)
                    continue;
                const QRgb p = shot.pixel(x, y);
                ++points;
                matching += std::abs(qRed(p) - kWallpaper.red()) <= 24 &&
                            std::abs(qGreen(p) - kWallpaper.green()) <= 24 &&
                            std::abs(qBlue(p) - kWallpaper.blue()) <= 24;
            }
        return points ? double(matching) / points : 0;
    }
};

TEST_P(StageMonitors, startBringsTheCharacterFullyOntoAMonitor)
{
    const MonitorsCase& c = GetParam();
    ASSERT_EQ(m_desktop.runTool(QStringLiteral("hsetroot"),
                                {QStringLiteral("-solid"), kWallpaper.name()}),
              0);
    ASSERT_NO_FATAL_FAILURE(setMonitors());
    writeSettings(QStringLiteral("\"Left\"=dword:%1\r\n\"Top\"=dword:%2")
                      .arg(quint32(c.corner.x()), 8, 16, QLatin1Char('0'))
                      .arg(quint32(c.corner.y()), 8, 16, QLatin1Char('0'))
                      .toLatin1());
    ASSERT_TRUE(startLumet());

    ASSERT_TRUE(m_desktop.waitUntil(
        [&] {
            const auto w = stage(lumetPid());
            return w && w->viewable && w->geometry == c.expected;
        },
        60000))
        << describeStage(lumetPid());
    ASSERT_TRUE(waitForMovieDrawn(c.expected, kDefaultMovie)) << describeStage(lumetPid());
    EXPECT_TRUE(m_desktop.waitUntil([&] { return wallpaperShare(c.expected) > 0.95; }))
        << "backdrop not the desktop's: " << wallpaperShare(c.expected);
}

const QSize kStage = kDefaultMovie.size; // 160 x 180

INSTANTIATE_TEST_SUITE_P(
    Layouts, StageMonitors,
    ::testing::Values(
        // The left of two monitors unplugged: one left at x 1024-2304.
        MonitorsCase{"RemovedMonitor",
                     {2304, 768},
                     {{"right", QRect(1024, 0, 1280, 768)}},
                     {100, 400},
                     QRect(QPoint(2304 - 160 - 50, 50), kStage)},
        // A monitor at +1280+200 beside one at +0+0; the corner above the
        // lower one, right of the other.
        MonitorsCase{"GapInTheLayout",
                     {2304, 1024},
                     {{"left", QRect(0, 0, 1280, 1024)}, {"right", QRect(1280, 200, 1024, 768)}},
                     {1500, 0},
                     QRect(QPoint(1280 - 160 - 50, 50), kStage)},
        // Half past the top left corner of the only monitor (the tray
        // stands at the bottom right).
        MonitorsCase{
            "HalfOffTheMonitor", {1024, 768}, {}, {-80, -90}, QRect(QPoint(0, 0), kStage)}),
    caseName<MonitorsCase>);

} // namespace
