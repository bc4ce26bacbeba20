// SPDX-License-Identifier: GPL-3.0-or-later
// The shipped movies, played by the Ruffle the programs ship: Ruffle must read
// the same header the reader does and draw what the descriptions draw.
#include "RufflePage.h"

#include "shared/Swfinf.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Plays each shipped movie in a RufflePage and checks the file's header against the table in
// movieCases, Ruffle's metadata against that header, and grabbed pixels against the expected
// colours. Looping movies must then show a different picture, while a self-stopping one must reach
// its last picture and hold it. The magenta kPage is both the page colour and the expected colour
// where a transparent movie is empty. The timeout applies to each wait anew, so a failing case can
// take several times as long.
constexpr int kTimeoutMs = 90000;
const QColor kPage(255, 0, 255); // shows wherever a transparent movie draws nothing

// Positions are movie pixels as well as view pixels, since the view is made exactly as large as
// the movie.
struct Probe
{
    QPoint at;
    QColor colour;
};

// Chooses how the test ends: Loops returns after the picture has changed, StopsItself goes on to
// finalProbes.
enum class Motion
{
    Loops,
    StopsItself
};

struct MovieCase
{
    const char* file; // under the program folder
    int width, height, rate, frames;
    bool transparent;    // characters: the desktop shows around them
    // An invalid QColor, as Sunrise has, skips this check.
    QColor surroundings; // the colour most of the picture has
    // For a looping movie these must hold at any moment of the loop, because the same list is
    // checked again on a later frame. In a transparent movie the first entry has to be a painted
    // spot, as the wait for the first picture watches it.
    std::vector<Probe> probes;
    Motion motion;
    std::vector<Probe> finalProbes; // after a self-stop
};

std::vector<MovieCase> movieCases()
{
    return {
        {"Lumets/default.swf",
         160,
         180,
         24,
         96,
         true,
         kPage,
         {{{35, 110}, QColor(0x5c, 0xcf, 0xa8)},
          {{80, 140}, QColor(0xc4, 0xf1, 0xde)},
          {{3, 3}, kPage},
          {{156, 3}, kPage}},
         Motion::Loops,
         {}},
        {"Lumets/puff.swf",
         120,
         130,
         24,
         72,
         true,
         kPage,
         {{{60, 96}, QColor(0xff, 0x9e, 0xc8)}, {{3, 3}, kPage}, {{116, 3}, kPage}},
         Motion::Loops,
         {}},
        {"Lumets/robo.swf",
         200,
         220,
         24,
         48,
         true,
         kPage,
         {{{65, 165}, QColor(0x3b, 0x8f, 0xd9)},
          {{100, 90}, QColor(0x57, 0xa8, 0xf0)},
          {{3, 3}, kPage}},
         Motion::Loops,
         {}},
        {"ScreenSaver/Bubbles.swf",
         800,
         600,
         24,
         240,
         false,
         QColor(0x0b, 0x25, 0x45),
         {},
         Motion::Loops,
         {}},
        {"ScreenSaver/Pinwheel.swf",
         800,
         600,
         24,
         48,
         false,
         QColor(0x1d, 0x1a, 0x2f),
         {{{5, 5}, QColor(0x1d, 0x1a, 0x2f)}, {{400, 300}, QColor(0xff, 0xf4, 0xe6)}},
         Motion::Loops,
         {}},
        {"ScreenSaver/Sunrise.swf",
         800,
         600,
         24,
         72,
         false,
         QColor(),
         {},
         Motion::StopsItself,
         // The risen sun on a dawn sky; frames after the stop would cover
         // the middle in grey.
         {{{400, 260}, QColor(0xff, 0xd1, 0x66)},
          {{400, 320}, QColor(0xff, 0xd1, 0x66)},
          {{100, 100}, QColor(0xf4, 0xa2, 0x61)}}},
    };
}

// Counts a quarter of the pixels, every second one in both directions: 160 x 180 gives 80 x 90 =
// 7200 samples. On a tie the hash order decides, so the result means something only when one
// colour clearly leads.
QColor commonest(const QImage& img)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2)
            ++counts[img.pixel(x, y) & 0xffffff];
    QRgb best = 0;
    int bestCount = -1;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    return QColor(best);
}

std::string describe(const QColor& c)
{
    return c.name().toStdString();
}

void expectProbes(const QImage& img, const std::vector<Probe>& probes, const char* when)
{
    for (const Probe& p : probes)
        EXPECT_TRUE(closeTo(img.pixelColor(p.at), p.colour, 12))
            << when << ": at (" << p.at.x() << "," << p.at.y() << ") "
            << describe(img.pixelColor(p.at)) << ", expected " << describe(p.colour);
}

class ShippedMovie : public ::testing::TestWithParam<MovieCase>
{
};

TEST_P(ShippedMovie, RufflePlaysItAsTheHeaderSays)
{
    const MovieCase& c = GetParam();
    const QString app = QStringLiteral(LUMET_APP_DIR);
    const QString path = app + QLatin1Char('/') + QLatin1String(c.file);
    const QString name = QFileInfo(path).completeBaseName();
    const QString shots = QStringLiteral(LUMET_BINARY_DIR "/tests/swf-screens");
    QDir().mkpath(shots);

    const TSwfInfo info = GetSwfInfo(path);
    // Fatal on failure because the view below takes its size from this header.
    ASSERT_GE(info.Status, 1) << c.file;
    EXPECT_EQ(info.Width, c.width);
    EXPECT_EQ(info.Height, c.height);
    EXPECT_EQ(info.FrameRate, c.rate);
    EXPECT_EQ(info.FrameCount, c.frames);

    RufflePage page(app + QStringLiteral("/web"), info.Width, info.Height, kPage, c.transparent);
    ASSERT_TRUE(page.load(path, kTimeoutMs));
    const auto meta = page.waitForMetadata(kTimeoutMs);
    ASSERT_TRUE(meta) << "Ruffle reported no metadata for " << c.file;
    EXPECT_EQ(meta->width, info.Width);
    EXPECT_EQ(meta->height, info.Height);
    // Exact comparison works because the shipped movies run at a whole 24 frames a second; the
    // header reader gives whole rates, 12 for 12.5.
    EXPECT_EQ(meta->frameRate, info.FrameRate);
    EXPECT_EQ(meta->numFrames, info.FrameCount);

    // Transparent movies are watched at their first probe, since a corner may stay page-coloured
    // for good. An opaque movie paints its own background, so (5, 5) will do whatever the probes
    // say.
    const QPoint firstProbe = c.probes.empty()
                                  ? (c.finalProbes.empty() ? QPoint(5, 5) : c.finalProbes[0].at)
                                  : c.probes[0].at;
    ASSERT_TRUE(page.waitForFirstFrame(c.transparent ? firstProbe : QPoint(5, 5), kTimeoutMs))
        << "nothing drawn";
    // A frame or two more, so the picture is not caught half-composited.
    RufflePage::pump(300);
    const QImage first = page.grab();
    first.save(shots + QStringLiteral("/%1-first.png").arg(name));
    ASSERT_EQ(first.size(), QSize(info.Width, info.Height));
    expectProbes(first, c.probes, "first frame");
    if (c.surroundings.isValid()) {
        EXPECT_TRUE(closeTo(commonest(first), c.surroundings, 6))
            << "commonest colour " << describe(commonest(first));
    }

    const QDeadlineTimer deadline(kTimeoutMs);
    if (c.motion == Motion::Loops) {
        bool moved = false;
        QImage later;
        while (!moved && !deadline.hasExpired()) {
            RufflePage::pump(300);
            later = page.grab();
            // One differing pixel is enough; the grab that differs is the one saved and probed
            // below.
            moved = later != first;
        }
        later.save(shots + QStringLiteral("/%1-later.png").arg(name));
        EXPECT_TRUE(moved) << "the movie does not move";
        expectProbes(later, c.probes, "later frame");
        return;
    }

    // A movie that stops itself settles on its stop frame and stays there.
    // Settled: the stop frame's picture, alike in two grabs with frames the
    // page really drew in between (about 0.7 s at 60 Hz, many movie frames).
    constexpr int kSettleFrames = 42;
    QImage previous = page.grab();
    bool settled = false;
    while (!settled && !deadline.hasExpired()) {
        ASSERT_TRUE(page.waitForDrawnFrames(kSettleFrames, kTimeoutMs))
            << "the page stopped drawing";
        const QImage now = page.grab();
        // Both halves are needed: a movie can stand still before its end, and can show the right
        // colours while something else still moves.
        settled = now == previous &&
                  std::all_of(c.finalProbes.begin(), c.finalProbes.end(), [&](const Probe& p) {
                      return closeTo(now.pixelColor(p.at), p.colour, 12);
                  });
        previous = now;
    }
    previous.save(shots + QStringLiteral("/%1-stopped.png").arg(name));
    expectProbes(previous, c.finalProbes, "stop frame");
    ASSERT_TRUE(settled) << "the movie never settles on its stop frame";
    // 84 page frames are about 1.4 s at 60 Hz, or some 33 frames of a movie at 24 a second, so a
    // movie that runs on has time to change.
    ASSERT_TRUE(page.waitForDrawnFrames(2 * kSettleFrames, kTimeoutMs))
        << "the page stopped drawing";
    EXPECT_EQ(page.grab(), previous) << "the movie went on after its stop frame";
}

INSTANTIATE_TEST_SUITE_P(Movies, ShippedMovie, ::testing::ValuesIn(movieCases()),
                         [](const auto& p) {
                             // gtest takes letters, digits and underscores in test names, so
                             // Lumets/default.swf becomes Lumets_default_swf.
                             std::string n = p.param.file;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

} // namespace
