// SPDX-License-Identifier: GPL-3.0-or-later
// The character on the desktop as a user sees it: the real lumet on a private
// X desktop with a known wallpaper, checked by the pixels on the screen.
#include "shared/SettingsKeys.h"
#include "support/DesktopSession.h"
#include "support/ImageCompare.h"
#include "support/LumetDesktopFixture.h"

#include "SwfActions.h"
#include "SwfWriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <iostream>
#include <memory>
#include <optional>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

using Window = DesktopSession::Window;

const QSize kScreen(1024, 768);
const QRect kDefaultStage(QPoint(1024 - 160 - 50, 50), kDefaultMovie.size);

// A wallpaper with smooth colour changes everywhere, so that a stage whose
// backdrop were taken from the wrong place, or blurred, would show.
QImage wallpaper(int variant, QSize size = kScreen)
{
    QImage image(size, QImage::Format_RGB32);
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

// Counts the times a file is written, as inotify reports them: every stage
// build writes its backdrop once, so the count tells how often the stage was
// built, where comparing modification times could miss a build. lumet
// writes it whole and then puts it in place under its name (linked in, or
// renamed over the old one), so each write is one name that appears.
class FileWrites
{
public:
    explicit FileWrites(const QString& path)
        : m_name(QFileInfo(path).fileName().toLocal8Bit()),
          m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // The folder is watched: a file replaced by renaming is a new file.
        if (m_fd >= 0 &&
            ::inotify_add_watch(m_fd, QFile::encodeName(QFileInfo(path).path()).constData(),
                                IN_CREATE | IN_MOVED_TO) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FileWrites()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileWrites(const FileWrites&) = delete;
    FileWrites& operator=(const FileWrites&) = delete;

    bool isValid() const { return m_fd >= 0; }

    // Writes so far.
    int count()
    {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && m_name == event->name) {
                    ++m_count;
                    m_sinceLast.start();
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return m_count;
    }
    // Milliseconds since the last write seen by count(); -1 before any.
    qint64 sinceLastWrite() const { return m_sinceLast.isValid() ? m_sinceLast.elapsed() : -1; }

private:
    QByteArray m_name;
    int m_fd;
    int m_count = 0;
    QElapsedTimer m_sinceLast;
};

class StageDesktop : public LumetDesktopFixture
{
protected:
    StageDesktop() = default;
    explicit StageDesktop(const DesktopSession::Options& options) : LumetDesktopFixture(options) {}

    void SetUp() override
    {
        LumetDesktopFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Before lumet starts, so that its first build is counted too.
        // Its folder is lumet's to make; made here first, so that it can be
        // watched from the start.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(backdropFile()).path()));
        m_backdropWrites = std::make_unique<FileWrites>(backdropFile());
        ASSERT_TRUE(m_backdropWrites->isValid());
    }

    void setWallpaper(int variant)
    {
        const QSize size = m_desktop.grab().size();
        m_wallpaper = wallpaper(variant, size);
        const QString file = m_desktop.root() + QStringLiteral("/wallpaper%1.png").arg(variant);
        ASSERT_TRUE(m_wallpaper.save(file));
        ASSERT_EQ(m_desktop.runTool(QStringLiteral("hsetroot"), {QStringLiteral("-full"), file}),
                  0);
        // hsetroot leaves the root's own background set: the screen shows it,
        // near both ends (on every monitor). The tray stands at the bottom.
        const QPoint last(size.width() - 5, size.height() / 2);
        ASSERT_TRUE(m_desktop.waitUntil([&] {
            return m_desktop.grab(QRect(5, 5, 1, 1)).pixel(0, 0) == m_wallpaper.pixel(5, 5) &&
                   m_desktop.grab(QRect(last, QSize(1, 1))).pixel(0, 0) == m_wallpaper.pixel(last);
        }));
    }

    // lumet's stage window once it is on the screen at `where`.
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

    // The page is drawn and its transparent parts show the desktop.
    bool waitForSeamless(const QRect& stage)
    {
        return m_desktop.waitUntil([&] { return seamPsnr(stage) >= 50.0; }, 30000, 250);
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
        const QImage backdrop(backdropFile(), "JPEG");
        if (backdrop.size() != stage.size())
            return 0;
        return psnr(backdrop, m_wallpaper, stage.topLeft());
    }

    // How closely the stage's transparent parts in `shot` (taken at `stage`)
    // match the wallpaper there: high where the desktop or a backdrop of
    // this very place shows, low for a backdrop from elsewhere, a black or
    // white box.
    double desktopPsnrAt(const QImage& shot, const QRect& stage)
    {
        QList<QPair<QRgb, QRgb>> pairs;
        for (const QPoint& p : transparentPoints(stage.size()))
            pairs.append({shot.pixel(p), m_wallpaper.pixel(stage.topLeft() + p)});
        return psnr(pairs);
    }

    // Watches `area` frame by frame until `movie` is drawn there (true) or
    // `timeoutMs` pass. Every frame before must show the desktop through the
    // stage's transparent parts: a frame that does not is kept in `bad`.
    bool watchUntilDrawn(const QRect& area, const LibraryMovie& movie, QImage& bad, int& frames,
                         int timeoutMs = 60000)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        frames = 0;
        while (elapsed.elapsed() < timeoutMs) {
            const QImage shot = m_desktop.grab(area);
            ++frames;
            int body = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) {
                    const QRgb p = shot.pixel(x, y);
                    body += std::abs(qRed(p) - movie.body.red()) <= 16 &&
                            std::abs(qGreen(p) - movie.body.green()) <= 16 &&
                            std::abs(qBlue(p) - movie.body.blue()) <= 16;
                }
            if (body > 1500)
                return true;
            if (bad.isNull() && desktopPsnrAt(shot, area) < 35.0)
                bad = shot;
        }
        return false;
    }

    // Stage builds so far, each seen as the write of its backdrop.
    int builds() { return m_backdropWrites->count(); }

    QImage m_wallpaper;
    std::unique_ptr<FileWrites> m_backdropWrites;
};

TEST_F(StageDesktop, firstStartShowsTheCharacterOnTheDesktopWithoutASeam)
{
    setWallpaper(0);
    ASSERT_TRUE(startLumet());
    const auto stage = waitForStage(kDefaultStage);
    ASSERT_TRUE(stage);
    EXPECT_TRUE(stage->windowType.contains(QStringLiteral("_NET_WM_WINDOW_TYPE_DESKTOP")));
    EXPECT_TRUE(stage->netWmState.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")));
    EXPECT_TRUE(stage->netWmState.contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER")));

    ASSERT_TRUE(waitForMovieDrawn(kDefaultStage, kDefaultMovie));
    // Around the character the desktop's own pixels, with no visible edge.
    EXPECT_TRUE(waitForSeamless(kDefaultStage)) << seamPsnr(kDefaultStage);
    EXPECT_GE(backdropPsnr(kDefaultStage), 45.0);
    EXPECT_EQ(builds(), 1);
    // Outside the stage the desktop is untouched.
    EXPECT_LT(characterPixels(kDefaultStage.translated(-200, 0)), 10);
}

// Without the GPU (as this desktop runs lumet) the page is composed in
// software, and lumet loads no OpenGL driver for it, nor the driver's
// shader compiler: some 35 MiB.
TEST_F(StageDesktop, withoutTheGpuNoOpenGLDriverIsLoaded)
{
    setWallpaper(0);
    ASSERT_TRUE(startLumet());
    ASSERT_TRUE(waitForMovieDrawn(kDefaultStage, kDefaultMovie));
    QFile maps(QStringLiteral("/proc/%1/maps").arg(lumetPid()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_FALSE(mapped.contains("_dri.so"));
    EXPECT_FALSE(mapped.contains("libLLVM"));
}

TEST_F(StageDesktop, dragRebuildsOnceAtTheNewPlaceAndAClickDoesNot)
{
    setWallpaper(1);
    writeSettings("\"Left\"=dword:000001f4\r\n\"Top\"=dword:00000064"); // 500, 100
    const QRect placed(QPoint(500, 100), kDefaultMovie.size);
    ASSERT_TRUE(startLumet());
    ASSERT_TRUE(waitForStage(placed));
    ASSERT_TRUE(waitForMovieDrawn(placed, kDefaultMovie));
    ASSERT_EQ(builds(), 1);

    // A click without movement, then a drag of 100 pixels to the right. Had
    // the click rebuilt the stage, that build would come before the drag's
    // (or hide the stage from the drag): the drag's build is the fence.
    const QPoint grip = placed.center();
    ASSERT_TRUE(m_desktop.click(grip));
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
        for (const Window& w : m_desktop.windowsOf(lumetPid()))
            if (w.viewable && w.geometry == moved)
                return true;
        return false;
    }));
    ASSERT_EQ(builds(), 1) << "built before the button went up";
    ASSERT_EQ(m_desktop.runTool(QStringLiteral("xdotool"),
                                {QStringLiteral("mouseup"), QStringLiteral("1")}),
              0);

    // One build, with the backdrop taken at the new place.
    ASSERT_TRUE(m_desktop.waitUntil([&] { return builds() > 1; }));
    EXPECT_GE(backdropPsnr(moved), 45.0);
    ASSERT_TRUE(waitForStage(moved));
    ASSERT_TRUE(waitForMovieDrawn(moved, kDefaultMovie));
    EXPECT_TRUE(waitForSeamless(moved)) << seamPsnr(moved);
    EXPECT_EQ(builds(), 2);

    // The new corner is stored at exit; no other build came before it.
    ::kill(static_cast<pid_t>(lumetPid()), SIGTERM);
    ASSERT_TRUE(waitForExit(m_lumet));
    EXPECT_EQ(builds(), 2);
    EXPECT_EQ(storedInteger(SettingsKeys::Left), moved.x());
    EXPECT_EQ(storedInteger(SettingsKeys::Top), moved.y());
    EXPECT_FALSE(QFile::exists(backdropFile()));
}

// Nothing shows of the stage before its page has drawn the character on the
// backdrop: no white or black box, no backdrop from another place.
TEST_F(StageDesktop, firstStartShowsNothingBeforeTheCharacter)
{
    setWallpaper(2);
    ASSERT_TRUE(startLumet());
    QImage bad;
    int frames = 0;
    ASSERT_TRUE(watchUntilDrawn(kDefaultStage, kDefaultMovie, bad, frames, 90000));
    EXPECT_TRUE(bad.isNull()) << "a frame before the character: "
                              << bad.save(m_desktop.root() + QStringLiteral("/early.png"))
                              << " saved as early.png, " << desktopPsnrAt(bad, kDefaultStage)
                              << " dB";
    EXPECT_GT(frames, 10) << "too few frames to tell";
    EXPECT_TRUE(waitForSeamless(kDefaultStage)) << seamPsnr(kDefaultStage);
}

TEST_F(StageDesktop, dragShowsTheCharacterAtTheNewPlaceWithoutAFlash)
{
    setWallpaper(1);
    writeSettings("\"Left\"=dword:00000190\r\n\"Top\"=dword:00000064"); // 400, 100
    const QRect placed(QPoint(400, 100), kDefaultMovie.size);
    // Far enough that the two places share no pixel and their wallpaper
    // differs clearly.
    const QRect moved = placed.translated(220, 240);
    ASSERT_TRUE(startLumet());
    ASSERT_TRUE(waitForStage(placed));
    ASSERT_TRUE(waitForMovieDrawn(placed, kDefaultMovie));
    ASSERT_TRUE(waitForSeamless(placed));

    ASSERT_NO_FATAL_FAILURE(dragStage(placed.center(), moved.center()));
    QElapsedTimer released;
    released.start();

    // The old page may stand at the new place until the release is handled;
    // from the first frame without it on, the stage stays away until the
    // character is drawn on the new backdrop.
    bool gone = false;
    bool drawn = false;
    int frames = 0;
    QImage stale;
    QImage oldPlace;
    qint64 drawnAfter = -1;
    while (!drawn && released.elapsed() < 60000) {
        const QImage shot = m_desktop.grab(moved);
        const QImage before = m_desktop.grab(placed);
        ++frames;
        const double here = desktopPsnrAt(shot, moved);
        drawn = gone && here >= 35.0 && pixelsOf(moved, kDefaultMovie.body) > 1500;
        if (drawn)
            drawnAfter = released.elapsed();
        else if (!gone)
            gone = here >= 45.0 && characterPixels(moved) < 50;
        else if (stale.isNull() && here < 35.0)
            stale = shot;
        if (oldPlace.isNull() && psnr(before, m_wallpaper, placed.topLeft()) < 35.0)
            oldPlace = before;
    }
    ASSERT_TRUE(gone) << "the stage never left the new place while it was rebuilt";
    ASSERT_TRUE(drawn) << "no character at the new place";
    EXPECT_TRUE(stale.isNull()) << "a frame at the new place before the character: "
                                << stale.save(m_desktop.root() + QStringLiteral("/stale.png"))
                                << " saved as stale.png, " << desktopPsnrAt(stale, moved) << " dB";
    EXPECT_TRUE(oldPlace.isNull()) << "the old place did not show the desktop";
    // The exact figure belongs to the benchmark; this is a loaded machine.
    EXPECT_LT(drawnAfter, 20000);
    RecordProperty("release_to_character_ms", static_cast<int>(drawnAfter));
    std::cout << "release to character at the new place: " << drawnAfter << " ms over " << frames
              << " frames\n";

    // It moves there, on a backdrop of its new place.
    const QImage first = m_desktop.grab(moved);
    EXPECT_TRUE(m_desktop.waitUntil([&] { return m_desktop.grab(moved) != first; }, 10000))
        << "the character stands still";
    EXPECT_TRUE(waitForSeamless(moved)) << seamPsnr(moved);
}

// The web engine's page processes under `pid`: those its zygotes forked (the
// engine's direct children are the zygotes themselves; forked, a renderer
// keeps the zygote's command line).
QList<qint64> renderersUnder(qint64 pid)
{
    const auto childrenOf = [](qint64 parent) {
        QList<qint64> children;
        QDir tasks(QStringLiteral("/proc/%1/task").arg(parent));
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile file(tasks.filePath(task) + QStringLiteral("/children"));
            if (file.open(QIODevice::ReadOnly))
                for (const QByteArray& id : file.readAll().split(' '))
                    if (!id.trimmed().isEmpty())
                        children.append(id.trimmed().toLongLong());
        }
        return children;
    };
    QList<qint64> found;
    for (const qint64 zygote : childrenOf(pid))
        found += childrenOf(zygote);
    return found;
}

// Hidden for long, the character gives its page's memory back; shown again
// it comes on the same backdrop, from no empty or old frame.
TEST_F(StageDesktop, hiddenLongTheRendererGoesAndShowDrawsTheCharacterAfresh)
{
    setWallpaper(0);
    QProcessEnvironment shortHold;
    shortHold.insert(QStringLiteral("LUMET_DROP_HIDDEN_PAGE_MS"), QStringLiteral("2000"));
    ASSERT_TRUE(startLumet(shortHold));
    ASSERT_TRUE(waitForStage(kDefaultStage));
    ASSERT_TRUE(waitForMovieDrawn(kDefaultStage, kDefaultMovie));
    ASSERT_FALSE(renderersUnder(lumetPid()).isEmpty());

    ASSERT_TRUE(clickMenuItem(lumetPid(), QStringLiteral("Hide Lumet")));
    ASSERT_TRUE(m_desktop.waitUntil([&] { return shownWindows(lumetPid()).empty(); }));
    EXPECT_TRUE(m_desktop.waitUntil([&] { return renderersUnder(lumetPid()).isEmpty(); }, 60000))
        << "the hidden page's renderer stays";
    // The screen shows the desktop alone.
    EXPECT_GE(desktopPsnrAt(m_desktop.grab(kDefaultStage), kDefaultStage), 40.0);

    ASSERT_TRUE(clickMenuItem(lumetPid(), QStringLiteral("Show Lumet")));
    QImage bad;
    int frames = 0;
    EXPECT_TRUE(watchUntilDrawn(kDefaultStage, kDefaultMovie, bad, frames)) << frames;
    EXPECT_TRUE(bad.isNull()) << "a frame showed something other than the desktop and the "
                                 "character, after "
                              << frames << " frames";
    EXPECT_TRUE(waitForSeamless(kDefaultStage)) << seamPsnr(kDefaultStage);
    EXPECT_FALSE(renderersUnder(lumetPid()).isEmpty());
    // On the copy taken at the start: the desktop was not copied again.
    EXPECT_EQ(builds(), 1);
}

TEST_F(StageDesktop, newWallpaperShowsAroundTheCharacterSoon)
{
    setWallpaper(2);
    ASSERT_TRUE(startLumet());
    ASSERT_TRUE(waitForStage(kDefaultStage));
    ASSERT_TRUE(waitForMovieDrawn(kDefaultStage, kDefaultMovie));
    ASSERT_EQ(builds(), 1);
    // The watch starts with the first build and only remembers the picture
    // it sees at its first tick, a second later; a change before then would
    // only be remembered. lumet shows no sign of that tick, so the build's
    // write is the mark to count from.
    ASSERT_TRUE(m_desktop.waitUntil([&] {
        builds();
        return m_backdropWrites->sinceLastWrite() >= 1500;
    }));

    QElapsedTimer changed;
    changed.start();
    setWallpaper(3);
    ASSERT_TRUE(m_desktop.waitUntil([&] { return builds() > 1; }, 20000));
    ASSERT_TRUE(waitForStage(kDefaultStage));
    ASSERT_TRUE(waitForSeamless(kDefaultStage)) << seamPsnr(kDefaultStage);
    // About two and a half seconds on an idle machine; these are shared.
    EXPECT_LT(changed.elapsed(), 15000);
    EXPECT_TRUE(waitForMovieDrawn(kDefaultStage, kDefaultMovie));
    EXPECT_EQ(builds(), 2);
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
    ASSERT_TRUE(QFile::copy(libraryFile(kDefaultMovie), movie));
    writeSettings("\"LumetPlayMode\"=dword:00000003\r\n\"LumetFile\"=\"" +
                  movie.toUtf8().replace("\\", "\\\\").replace("\"", "\\\"") + "\"");

    ASSERT_TRUE(startLumet());
    ASSERT_TRUE(waitForStage(kDefaultStage));
    ASSERT_TRUE(waitForMovieDrawn(kDefaultStage, kDefaultMovie));
    EXPECT_EQ(pixelsOf(kDefaultStage, QColor(0xff, 0, 0), 25), 0);
    EXPECT_TRUE(waitForSeamless(kDefaultStage)) << seamPsnr(kDefaultStage);
}

// A movie of the stage's size, transparent around one rectangle of `fill`
// at `box`, with `actions` on its one frame.
QByteArray characterPart(const QRect& box, const QColor& fill, const swfmake::ActionWriter& actions)
{
    using namespace swfmake;
    Shape shape;
    shape.fill =
        Rgba{static_cast<std::uint8_t>(fill.red()), static_cast<std::uint8_t>(fill.green()),
             static_cast<std::uint8_t>(fill.blue()), 255};
    const double l = box.left(), t = box.top(), r = box.left() + box.width(),
                 b = box.top() + box.height();
    shape.path = {{PathCommand::Move, 0, 0, l, t},
                  {PathCommand::Line, 0, 0, r, t},
                  {PathCommand::Line, 0, 0, r, b},
                  {PathCommand::Line, 0, 0, l, b}};
    QByteArray tags = tag(TagFileAttributes, QByteArray(4, '\0'));
    tags += tag(TagDefineShape3, encodeShape(1, shape));
    tags += tag(TagPlaceObject2, QByteArray("\x02\x01\x00\x01\x00", 5)); // shape 1, depth 1
    tags += doActionTag(actions);
    tags += tag(TagShowFrame, {});
    tags += tag(TagEnd, {});
    return assembleMovie(8, kDefaultMovie.size.width(), kDefaultMovie.size.height(), 24, 1, tags,
                         false);
}

// A character made of two files: the main movie draws the top half and loads
// the bottom half by a name relative to its own folder.
TEST_F(StageDesktop, aCharacterLoadsItsPartFromBesideItsMovie)
{
    setWallpaper(0);
    const QString folder = m_desktop.root() + QStringLiteral("/two part/");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("parts")));
    const QColor top(250, 130, 0), bottom(0, 90, 250);
    const QSize size = kDefaultMovie.size;
    swfmake::ActionWriter load;
    load.push({QStringLiteral("parts/bottom.swf"), QStringLiteral("_level5")});
    load.getUrl2();
    load.op(swfmake::ActionStop);
    const QString movie = folder + QStringLiteral("main.swf");
    for (const auto& [path, bytes] :
         {std::pair{movie, characterPart(QRect(0, 0, size.width(), size.height() / 2), top, load)},
          std::pair{folder + QStringLiteral("parts/bottom.swf"),
                    characterPart(QRect(0, size.height() / 2, size.width(), size.height() / 2),
                                  bottom, swfmake::ActionWriter())}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    writeSettings("\"LumetPlayMode\"=dword:00000003\r\n\"LumetFile\"=\"" + movie.toUtf8() + "\"");

    ASSERT_TRUE(startLumet());
    ASSERT_TRUE(waitForStage(kDefaultStage));
    const QRect upper(kDefaultStage.topLeft(), QSize(size.width(), size.height() / 2));
    const QRect lower = upper.translated(0, size.height() / 2);
    const int half = size.width() * size.height() / 2;
    EXPECT_TRUE(m_desktop.waitUntil([&] { return pixelsOf(lower, bottom, 12) > half * 9 / 10; },
                                    90000, 250))
        << "the part shows " << pixelsOf(lower, bottom, 12) << " of " << half << " pixels";
    EXPECT_GT(pixelsOf(upper, top, 12), half * 9 / 10);
    EXPECT_LT(pixelsOf(upper, bottom, 12), 10);
}

// Two monitors side by side on one screen, the primary on the right.
class TwoMonitorStage : public StageDesktop
{
protected:
    TwoMonitorStage() : StageDesktop(DesktopSession::Options{QSize(2048, 768)}) {}

    // After the wallpaper: hsetroot fills each monitor with the whole picture.
    void splitMonitors()
    {
        ASSERT_EQ(m_desktop.runTool(QStringLiteral("xrandr"),
                                    {QStringLiteral("--setmonitor"), QStringLiteral("*right"),
                                     QStringLiteral("1024/271x768/203+1024+0"),
                                     QStringLiteral("screen")}),
                  0);
        ASSERT_EQ(
            m_desktop.runTool(QStringLiteral("xrandr"),
                              {QStringLiteral("--setmonitor"), QStringLiteral("left"),
                               QStringLiteral("1024/271x768/203+0+0"), QStringLiteral("none")}),
            0);
    }
};

TEST_F(TwoMonitorStage, startsOnThePrimaryAndMatchesTheWallpaperAcrossBoth)
{
    setWallpaper(0);
    splitMonitors();
    const QRect primaryCorner(QPoint(2048 - 160 - 50, 50), kDefaultMovie.size);
    ASSERT_TRUE(startLumet());
    ASSERT_TRUE(waitForStage(primaryCorner)) << describeStage(lumetPid());
    ASSERT_TRUE(waitForMovieDrawn(primaryCorner, kDefaultMovie));
    EXPECT_TRUE(waitForSeamless(primaryCorner)) << seamPsnr(primaryCorner);

    // Half on each monitor: both halves of the backdrop are the desktop's.
    const QRect across(QPoint(1024 - 80, 300), kDefaultMovie.size);
    const QPoint grip = primaryCorner.center();
    ASSERT_NO_FATAL_FAILURE(dragStage(grip, grip + across.topLeft() - primaryCorner.topLeft()));
    ASSERT_TRUE(waitForStage(across)) << describeStage(lumetPid());
    ASSERT_TRUE(waitForMovieDrawn(across, kDefaultMovie));
    EXPECT_TRUE(waitForSeamless(across)) << seamPsnr(across);

    // All on the other monitor.
    const QRect left(QPoint(200, 400), kDefaultMovie.size);
    ASSERT_NO_FATAL_FAILURE(
        dragStage(across.center(), across.center() + left.topLeft() - across.topLeft()));
    ASSERT_TRUE(waitForStage(left)) << describeStage(lumetPid());
    ASSERT_TRUE(waitForMovieDrawn(left, kDefaultMovie));
    EXPECT_TRUE(waitForSeamless(left)) << seamPsnr(left);

    // Stored where it stands, in the desktop's pixels.
    ::kill(static_cast<pid_t>(lumetPid()), SIGTERM);
    ASSERT_TRUE(waitForExit(m_lumet));
    EXPECT_EQ(storedInteger(SettingsKeys::Left), left.x());
    EXPECT_EQ(storedInteger(SettingsKeys::Top), left.y());
}

// Qt scaling 2: the stage is laid out in logical pixels, the screen and the
// backdrop are in device pixels.
TEST_F(StageDesktop, scaledTwiceMatchesTheWallpaperAtDevicePixels)
{
    setWallpaper(1);
    QProcessEnvironment scaled;
    scaled.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    const QRect onScreen(QPoint(2 * (512 - 160 - 50), 2 * 50), kDefaultMovie.size * 2);
    ASSERT_TRUE(startLumet(scaled));
    ASSERT_TRUE(waitForStage(onScreen)) << describeStage(lumetPid());
    ASSERT_TRUE(waitForMovieDrawn(onScreen, kDefaultMovie));
    EXPECT_TRUE(waitForSeamless(onScreen)) << seamPsnr(onScreen);
    EXPECT_GE(backdropPsnr(onScreen), 45.0);
}

} // namespace
