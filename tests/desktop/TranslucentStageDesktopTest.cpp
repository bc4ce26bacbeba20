// SPDX-License-Identifier: GPL-3.0-or-later
// The character on a compositing desktop: the real lumet with a real
// compositing manager (picom) on a private X desktop with a patterned
// wallpaper, checked by the pixels on the screen.
#include "support/DesktopSession.h"
#include "support/ImageCompare.h"
#include "support/LumetDesktopFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

namespace {

const QSize kScreen(1024, 768);
const QRect kDefaultStage(QPoint(1024 - 160 - 50, 50), kDefaultMovie.size);

// Neighbouring pixels differ in every channel, so a desktop shown one pixel
// off, scaled or blurred cannot pass for the real one.
QImage wallpaper(int variant)
{
    QImage image(kScreen, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y,
                           qRgb((x * 37 + y * 11 + variant * 80) % 256, (x * 13 + y * 29) % 256,
                                (x * 5 + y * 43 + variant * 40) % 256));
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

// A plain window of one colour that the X server paints itself, made below
// every other window: something on the desktop under the stage.
class PlainWindow
{
public:
    PlainWindow(const QString& display, const QRect& where, QRgb colour)
        : m_xcb(xcb_connect(display.toLatin1().constData(), nullptr))
    {
        if (xcb_connection_has_error(m_xcb))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_xcb)).data;
        const xcb_window_t id = xcb_generate_id(m_xcb);
        // Left alone by the window manager, so that it stays where and how
        // it is put.
        const uint32_t values[] = {colour & 0xffffffu, 1};
        xcb_create_window(
            m_xcb, XCB_COPY_FROM_PARENT, id, screen->root, static_cast<int16_t>(where.x()),
            static_cast<int16_t>(where.y()), static_cast<uint16_t>(where.width()),
            static_cast<uint16_t>(where.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
            screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        const uint32_t below[] = {XCB_STACK_MODE_BELOW};
        xcb_configure_window(m_xcb, id, XCB_CONFIG_WINDOW_STACK_MODE, below);
        xcb_map_window(m_xcb, id);
        xcb_configure_window(m_xcb, id, XCB_CONFIG_WINDOW_STACK_MODE, below);
        free(xcb_get_input_focus_reply(m_xcb, xcb_get_input_focus(m_xcb), nullptr));
        m_ok = true;
    }
    ~PlainWindow() { xcb_disconnect(m_xcb); }
    PlainWindow(const PlainWindow&) = delete;
    PlainWindow& operator=(const PlainWindow&) = delete;

    bool isValid() const { return m_ok; }

private:
    xcb_connection_t* m_xcb;
    bool m_ok = false;
};

class TranslucentStageDesktop : public LumetDesktopFixture
{
protected:
    void setWallpaper(int variant)
    {
        m_wallpaper = wallpaper(variant);
        const QString file = m_desktop.root() + QStringLiteral("/wallpaper%1.png").arg(variant);
        ASSERT_TRUE(m_wallpaper.save(file));
        ASSERT_EQ(m_desktop.runTool(QStringLiteral("hsetroot"), {QStringLiteral("-full"), file}),
                  0);
        ASSERT_TRUE(m_desktop.waitUntil([&] {
            return m_desktop.grab(QRect(5, 5, 1, 1)).pixel(0, 0) == m_wallpaper.pixel(5, 5);
        }));
    }

    // A compositing manager, ready once it holds the screen's selection.
    QProcess* startCompositor()
    {
        QProcess* picom = m_desktop.startProgram(
            QStringLiteral("picom"), {QStringLiteral("--backend"), QStringLiteral("xrender")});
        if (!picom)
            return nullptr;
        if (!m_desktop.waitUntil(
                [&] { return m_desktop.selectionOwner(QStringLiteral("_NET_WM_CM_S0")) != 0; }))
            return nullptr;
        return picom;
    }

    std::optional<Window> waitForStage(const QRect& where)
    {
        std::optional<Window> found;
        m_desktop.waitUntil(
            [&] {
                for (const Window& w : shownWindows(lumetPid()))
                    if (w.geometry == where) {
                        found = w;
                        return true;
                    }
                return false;
            },
            60000);
        return found;
    }

    // The share of the stage's transparent points that show exactly
    // `expected` (the screen as it would be without the stage).
    double exactShare(const QRect& stage, const QImage& expected)
    {
        const QImage shot = m_desktop.grab(stage);
        const QList<QPoint> points = transparentPoints(stage.size());
        int exact = 0;
        for (const QPoint& p : points)
            exact += shot.pixel(p) == expected.pixel(stage.topLeft() + p);
        return static_cast<double>(exact) / points.size();
    }
    bool waitForDesktopShownExactly(const QRect& stage, const QImage& expected)
    {
        return m_desktop.waitUntil([&] { return exactShare(stage, expected) == 1.0; }, 30000, 250);
    }

    // How closely the stage's transparent parts match the wallpaper (the
    // copied backdrop is a JPEG: close, not exact).
    double seamPsnr(const QRect& stage)
    {
        const QImage shot = m_desktop.grab(stage);
        QList<QPair<QRgb, QRgb>> pairs;
        for (const QPoint& p : transparentPoints(stage.size()))
            pairs.append({shot.pixel(p), m_wallpaper.pixel(stage.topLeft() + p)});
        return psnr(pairs);
    }

    // The picture in `area` changes: the movie plays.
    bool waitForMovement(const QRect& area)
    {
        const QImage first = m_desktop.grab(area);
        return m_desktop.waitUntil([&] { return m_desktop.grab(area) != first; }, 30000, 200);
    }

    int depthOf(quint32 window)
    {
        QByteArray out;
        if (m_desktop.runTool(QStringLiteral("xwininfo"),
                              {QStringLiteral("-id"), QString::number(window)}, &out) != 0)
            return 0;
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("Depth: (\\d+)")).match(QString::fromUtf8(out));
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    }

    QImage m_wallpaper;
};

TEST_F(TranslucentStageDesktop, characterStandsOnTheRealDesktopWithNoCopy)
{
    setWallpaper(0);
    ASSERT_TRUE(startCompositor());
    ASSERT_TRUE(startLumet());
    const auto shown = waitForStage(kDefaultStage);
    ASSERT_TRUE(shown);
    ASSERT_TRUE(waitForMovieDrawn(kDefaultStage, kDefaultMovie));
    const auto stageWindow = stage(lumetPid());
    ASSERT_TRUE(stageWindow);
    EXPECT_EQ(depthOf(stageWindow->id), 32);

    // Around the character, the wallpaper's own pixels; inside, its colours.
    EXPECT_TRUE(waitForDesktopShownExactly(kDefaultStage, m_wallpaper))
        << exactShare(kDefaultStage, m_wallpaper);
    EXPECT_GT(pixelsOf(kDefaultStage, kDefaultMovie.body), 1500);
    EXPECT_FALSE(QFile::exists(backdropFile()));

    // A window under the stage's top-left corner shows through it.
    const QRect under(kDefaultStage.topLeft() - QPoint(14, 14), QSize(30, 30));
    const QRgb colour = qRgb(250, 20, 200);
    PlainWindow window(m_desktop.display(), under, colour);
    ASSERT_TRUE(window.isValid());
    const QRect overlap = under.intersected(kDefaultStage);
    ASSERT_TRUE(m_desktop.waitUntil([&] {
        const QImage shot = m_desktop.grab(overlap);
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixel(x, y) != colour)
                    return false;
        return true;
    })) << "the window under the stage does not show through";
    // The stage still stands above it, with the character drawn.
    EXPECT_GT(pixelsOf(kDefaultStage, kDefaultMovie.body), 1500);

    // A new wallpaper shows at once, without a rebuild or a backdrop file.
    setWallpaper(1);
    QImage withWindow = m_wallpaper;
    {
        QPainter painter(&withWindow);
        painter.fillRect(under, QColor(colour));
    }
    EXPECT_TRUE(m_desktop.waitUntil([&] { return exactShare(kDefaultStage, withWindow) == 1.0; },
                                    5000, 100))
        << exactShare(kDefaultStage, withWindow);
    EXPECT_FALSE(QFile::exists(backdropFile()));
    EXPECT_TRUE(waitForMovement(kDefaultStage));
}

// Before its first frame the stage shows nothing: no white page, no black
// box where the window has no picture yet.
TEST_F(TranslucentStageDesktop, firstStartShowsNothingBeforeTheCharacter)
{
    setWallpaper(3);
    ASSERT_TRUE(startCompositor());
    ASSERT_TRUE(startLumet());
    QElapsedTimer started;
    started.start();
    int frames = 0;
    QImage early;
    bool drawn = false;
    while (!drawn && started.elapsed() < 90000) {
        const QImage shot = m_desktop.grab(kDefaultStage);
        ++frames;
        drawn = pixelsOf(kDefaultStage, kDefaultMovie.body) > 1500;
        QList<QPair<QRgb, QRgb>> pairs;
        for (const QPoint& p : transparentPoints(kDefaultStage.size()))
            pairs.append({shot.pixel(p), m_wallpaper.pixel(kDefaultStage.topLeft() + p)});
        if (!drawn && early.isNull() && psnr(pairs) < 35.0)
            early = shot;
    }
    ASSERT_TRUE(drawn) << "the character never showed";
    EXPECT_TRUE(early.isNull()) << "a frame before the character: "
                                << early.save(m_desktop.root() + QStringLiteral("/early.png"))
                                << " saved as early.png";
    EXPECT_GT(frames, 10) << "too few frames to tell";
}

TEST_F(TranslucentStageDesktop, compositorStartedAndStoppedSwitchesTheStageBothWays)
{
    setWallpaper(2);
    ASSERT_TRUE(startLumet());
    ASSERT_TRUE(waitForStage(kDefaultStage));
    ASSERT_TRUE(waitForMovieDrawn(kDefaultStage, kDefaultMovie));
    // No compositor: the copied backdrop, as ever.
    ASSERT_TRUE(m_desktop.waitUntil([&] { return seamPsnr(kDefaultStage) >= 45.0; }, 30000, 250))
        << seamPsnr(kDefaultStage);
    ASSERT_TRUE(QFile::exists(backdropFile()));

    QProcess* picom = startCompositor();
    ASSERT_TRUE(picom);
    EXPECT_TRUE(m_desktop.waitUntil([&] { return !QFile::exists(backdropFile()); }, 10000));
    ASSERT_TRUE(waitForStage(kDefaultStage));
    ASSERT_TRUE(waitForMovieDrawn(kDefaultStage, kDefaultMovie));
    EXPECT_TRUE(waitForDesktopShownExactly(kDefaultStage, m_wallpaper))
        << exactShare(kDefaultStage, m_wallpaper);
    EXPECT_TRUE(waitForMovement(kDefaultStage));

    // Stopped: back on a fresh copy, with no black box where the page is
    // transparent.
    m_desktop.stopProgram(picom);
    EXPECT_TRUE(m_desktop.waitUntil([&] { return QFile::exists(backdropFile()); }, 10000));
    ASSERT_TRUE(waitForStage(kDefaultStage));
    ASSERT_TRUE(waitForMovieDrawn(kDefaultStage, kDefaultMovie));
    EXPECT_TRUE(m_desktop.waitUntil([&] { return seamPsnr(kDefaultStage) >= 45.0; }, 30000, 250))
        << seamPsnr(kDefaultStage);
    EXPECT_EQ(pixelsOf(kDefaultStage, QColor(Qt::black), 8), 0);
    EXPECT_TRUE(waitForMovement(kDefaultStage));
}

} // namespace
