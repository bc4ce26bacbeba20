// SPDX-License-Identifier: GPL-3.0-or-later
// The character on the desktop as a user sees it: the real lumet on a private
// X desktop with a known wallpaper, checked by the pixels on the screen.
#include "platform/x11/FileRegistryStorage.h"
#include "shared/Registry.h"
#include "shared/SettingsKeys.h"
#include "support/DesktopSession.h"
#include "support/ImageCompare.h"
#include "support/LumetBackdrop.h"
#include "support/LumetSettingsFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <optional>

namespace {

using Window = DesktopSession::Window;

const QSize kScreen(1024, 768);
const QSize kDefaultMovie(160, 180); // Lumets/default.swf
const QRect kDefaultStage(QPoint(1024 - 160 - 50, 50), kDefaultMovie);

// A private copy of the program folder (lumet writes its movie list there):
// the executable copied, the rest linked.
bool makeProgramFolder(const QString& target)
{
    const QDir app(QStringLiteral(LUMET_APP_DIR));
    if (!QDir().mkpath(target))
        return false;
    for (const QFileInfo& entry : app.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString name = entry.fileName();
        const QString dest = target + QLatin1Char('/') + name;
        if (name == QLatin1String("ScreenSaver.lit"))
            continue;
        if (name == QLatin1String("lumet") || name == QLatin1String("Tasks.lit")) {
            if (!QFile::copy(entry.absoluteFilePath(), dest))
                return false;
        } else if (!QFile::link(entry.absoluteFilePath(), dest)) {
            return false;
        }
    }
    return true;
}

// A wallpaper with smooth colour changes everywhere, so that a stage whose
// backdrop were taken from the wrong place, or blurred, would show.
QImage wallpaper(int variant)
{
    QImage image(kScreen, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int r = (x / 4 + variant * 90) % 256;
            const int g = (y / 3) % 256;
            const int b = static_cast<int>(128 + 60 * std::sin((x + y) / 23.0 + variant));
            image.setPixel(x, y, qRgb(r, g, b));
        }
    return image;
}

// Where default.swf draws nothing: strips along the stage's left and right
// edges and the top corners (the antenna stands between them).
QList<QPoint> transparentPoints(QSize stage)
{
    QList<QPoint> points;
    const int w = stage.width();
    for (int y = 0; y < stage.height(); ++y)
        for (int x = 0; x < w; ++x)
            if (x < 6 || x >= w - 6 || (y < 40 && (x < 40 || x >= w - 40)))
                points.append({x, y});
    return points;
}

class StageDesktop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_desktop.start()) << m_desktop.lastError().toStdString();
        m_programDir = m_desktop.root() + QStringLiteral("/app/");
        ASSERT_TRUE(makeProgramFolder(m_programDir));
        m_registryFile = m_desktop.configHome() + QStringLiteral("/Orvane/registry.reg");
        m_backdrop = lumetBackdropFile(m_desktop);
    }

    void TearDown() override
    {
        if (HasFailure()) {
            std::cerr << "screenshot: "
                      << m_desktop.saveScreenshot(QStringLiteral("failure")).toStdString() << "\n";
            if (m_lumet)
                std::cerr << "lumet's output:\n"
                          << m_desktop.programLog(m_lumet).toStdString() << "\n";
        }
    }

    void setWallpaper(int variant)
    {
        m_wallpaper = wallpaper(variant);
        const QString file = m_desktop.root() + QStringLiteral("/wallpaper%1.png").arg(variant);
        ASSERT_TRUE(m_wallpaper.save(file));
        ASSERT_EQ(m_desktop.runTool(QStringLiteral("hsetroot"), {QStringLiteral("-full"), file}),
                  0);
        // hsetroot leaves the root's own background set: the screen shows it.
        ASSERT_TRUE(m_desktop.waitUntil([&] {
            return m_desktop.grab(QRect(5, 5, 1, 1)).pixel(0, 0) == m_wallpaper.pixel(5, 5);
        }));
    }

    void writeSettings(const QByteArray& values)
    {
        LumetSettingsFile(m_registryFile).write(m_programDir, values);
    }

    std::optional<int> storedInteger(const QString& name)
    {
        return LumetSettingsFile(m_registryFile).storedInteger(name);
    }

    QProcess* startLumet()
    {
        m_lumet = m_desktop.startProgram(m_programDir + QStringLiteral("lumet"));
        return m_lumet;
    }

    // lumet's stage window once it is on the screen.
    std::optional<Window> waitForStage(const QRect& where)
    {
        std::optional<Window> stage;
        m_desktop.waitUntil(
            [&] {
                for (const Window& w : m_desktop.windowsOf(m_lumet->processId()))
                    if (w.viewable && !w.overrideRedirect && w.geometry == where) {
                        stage = w;
                        return true;
                    }
                return false;
            },
            60000);
        return stage;
    }

    // Pixels inside `area` of the screen that differ clearly from the
    // wallpaper: the character's.
    int characterPixels(const QRect& area)
    {
        const QImage shot = m_desktop.grab(area);
        int count = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb s = shot.pixel(x, y);
                const QRgb w = m_wallpaper.pixel(area.x() + x, area.y() + y);
                count += std::abs(qRed(s) - qRed(w)) + std::abs(qGreen(s) - qGreen(w)) +
                             std::abs(qBlue(s) - qBlue(w)) >
                         60;
            }
        return count;
    }

    // Pixels of default.swf's body colour inside `area` of the screen.
    int bodyPixels(const QRect& area)
    {
        const QImage shot = m_desktop.grab(area);
        int count = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                count += std::abs(c.red() - 0x5c) < 16 && std::abs(c.green() - 0xcf) < 16 &&
                         std::abs(c.blue() - 0xa8) < 16;
            }
        return count;
    }

    // The page is drawn and its transparent parts show the desktop.
    bool waitForSeamless(const QRect& stage)
    {
        return m_desktop.waitUntil([&] { return seamPsnr(stage) >= 50.0; }, 30000, 250);
    }

    // The character is drawn inside `area` (not an empty page).
    bool waitForCharacter(const QRect& area)
    {
        return m_desktop.waitUntil([&] { return bodyPixels(area) > 2000; }, 90000, 250);
    }

    // How closely the screen inside the stage's transparent parts matches
    // the desktop picture there.
    double seamPsnr(const QRect& stage)
    {
        const QImage shot = m_desktop.grab(stage);
        QList<QPair<QRgb, QRgb>> pairs;
        for (const QPoint& p : transparentPoints(stage.size()))
            pairs.append({shot.pixel(p), m_wallpaper.pixel(stage.topLeft() + p)});
        return psnr(pairs);
    }

    // The backdrop file is the wallpaper's piece at `stage`.
    double backdropPsnr(const QRect& stage)
    {
        const QImage backdrop(m_backdrop, "JPEG");
        if (backdrop.size() != stage.size())
            return 0;
        return psnr(backdrop, m_wallpaper, stage.topLeft());
    }

    QDateTime backdropTime() const { return QFileInfo(m_backdrop).lastModified(); }

    DesktopSession m_desktop;
    QString m_programDir;
    QString m_registryFile;
    QString m_backdrop;
    QImage m_wallpaper;
    QProcess* m_lumet = nullptr;
};

TEST_F(StageDesktop, firstStartShowsTheCharacterOnTheDesktopWithoutASeam)
{
    setWallpaper(0);
    startLumet();
    const auto stage = waitForStage(kDefaultStage);
    ASSERT_TRUE(stage);
    EXPECT_TRUE(stage->windowType.contains(QStringLiteral("_NET_WM_WINDOW_TYPE_DESKTOP")));
    EXPECT_TRUE(stage->netWmState.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")));
    EXPECT_TRUE(stage->netWmState.contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER")));

    ASSERT_TRUE(waitForCharacter(kDefaultStage));
    // Around the character the desktop's own pixels, with no visible edge.
    EXPECT_TRUE(waitForSeamless(kDefaultStage)) << seamPsnr(kDefaultStage);
    EXPECT_GE(backdropPsnr(kDefaultStage), 45.0);
    // Outside the stage the desktop is untouched.
    EXPECT_LT(characterPixels(kDefaultStage.translated(-200, 0)), 10);
}

TEST_F(StageDesktop, dragRebuildsOnceAtTheNewPlaceAndAClickDoesNot)
{
    setWallpaper(1);
    writeSettings("\"Left\"=dword:000001f4\r\n\"Top\"=dword:00000064"); // 500, 100
    const QRect placed(QPoint(500, 100), kDefaultMovie);
    startLumet();
    ASSERT_TRUE(waitForStage(placed));
    ASSERT_TRUE(waitForCharacter(placed));

    // A click without movement: no rebuild.
    const QDateTime built = backdropTime();
    const QPoint grip = placed.center();
    m_desktop.click(grip);
    EXPECT_FALSE(m_desktop.waitUntil([&] { return backdropTime() != built; }, 3000));

    // Drag 100 pixels to the right.
    const QRect moved = placed.translated(100, 0);
    ASSERT_EQ(m_desktop.runTool(QStringLiteral("xdotool"),
                                {QStringLiteral("mousemove"), QString::number(grip.x()),
                                 QString::number(grip.y()), QStringLiteral("mousedown"),
                                 QStringLiteral("1")}),
              0);
    for (int step = 1; step <= 5; ++step)
        m_desktop.moveMouse(grip + QPoint(20 * step, 0));
    // The window follows the mouse before the button goes up.
    ASSERT_TRUE(m_desktop.waitUntil([&] {
        for (const Window& w : m_desktop.windowsOf(m_lumet->processId()))
            if (w.viewable && w.geometry == moved)
                return true;
        return false;
    }));
    ASSERT_EQ(m_desktop.runTool(QStringLiteral("xdotool"),
                                {QStringLiteral("mouseup"), QStringLiteral("1")}),
              0);

    // One rebuild, with the backdrop taken at the new place.
    ASSERT_TRUE(m_desktop.waitUntil([&] { return backdropPsnr(moved) >= 45.0; }, 30000, 200));
    const QDateTime rebuilt = backdropTime();
    ASSERT_TRUE(waitForStage(moved));
    ASSERT_TRUE(waitForCharacter(moved));
    EXPECT_TRUE(waitForSeamless(moved)) << seamPsnr(moved);
    EXPECT_FALSE(m_desktop.waitUntil([&] { return backdropTime() != rebuilt; }, 3000));

    // The new corner is stored at exit.
    ::kill(static_cast<pid_t>(m_lumet->processId()), SIGTERM);
    ASSERT_TRUE(m_desktop.waitUntil([&] { return m_lumet->state() == QProcess::NotRunning; }));
    EXPECT_EQ(storedInteger(SettingsKeys::Left), moved.x());
    EXPECT_EQ(storedInteger(SettingsKeys::Top), moved.y());
    EXPECT_FALSE(QFile::exists(m_backdrop));
}

TEST_F(StageDesktop, newWallpaperShowsAroundTheCharacterSoon)
{
    setWallpaper(2);
    startLumet();
    ASSERT_TRUE(waitForStage(kDefaultStage));
    ASSERT_TRUE(waitForCharacter(kDefaultStage));
    // The watch remembers the first picture at its first tick, a second
    // after the build; a change before then would only be remembered.
    const QDateTime built = backdropTime();
    m_desktop.waitUntil([] { return false; }, 1500);

    QElapsedTimer changed;
    changed.start();
    setWallpaper(3);
    ASSERT_TRUE(m_desktop.waitUntil([&] { return backdropTime() != built; }, 20000));
    ASSERT_TRUE(waitForStage(kDefaultStage));
    ASSERT_TRUE(waitForSeamless(kDefaultStage)) << seamPsnr(kDefaultStage);
    // About two and a half seconds on an idle machine; these are shared.
    EXPECT_LT(changed.elapsed(), 15000);
    EXPECT_TRUE(waitForCharacter(kDefaultStage));
}

TEST_F(StageDesktop, fileNameWithQuotesAndHashPlaysAndInjectsNothing)
{
    setWallpaper(0);
    // Were the name put into the page as it is, this would end the
    // attribute and cover the stage with a red paragraph.
    const QString folder = m_desktop.root() + QStringLiteral("/my #1 lumets");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString movie =
        folder + QStringLiteral("/say \"hi\" #2 \"><p style=\"position:fixed;left:0;top:0;"
                                "width:999px;height:999px;margin:0;background:#f00\">x.swf");
    ASSERT_TRUE(QFile::copy(m_programDir + QStringLiteral("Lumets/default.swf"), movie));
    writeSettings("\"LumetPlayMode\"=dword:00000003\r\n\"LumetFile\"=\"" +
                  movie.toUtf8().replace("\\", "\\\\").replace("\"", "\\\"") + "\"");

    startLumet();
    ASSERT_TRUE(waitForStage(kDefaultStage));
    ASSERT_TRUE(waitForCharacter(kDefaultStage));
    const QImage shot = m_desktop.grab(kDefaultStage);
    int red = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            red += c.red() > 230 && c.green() < 30 && c.blue() < 30;
        }
    EXPECT_EQ(red, 0);
    EXPECT_TRUE(waitForSeamless(kDefaultStage)) << seamPsnr(kDefaultStage);
}

} // namespace
