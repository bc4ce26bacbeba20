// SPDX-License-Identifier: GPL-3.0-or-later
// What the Flash control reads from outside: the page's reports (which the
// user's movie can fake) and the start of a movie file.
#include "Movie.h"
#include "MovieSummary.h"
#include "PageReport.h"
#include "SwfWriter.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Checks two readers of outside input, parsePageReport and summarizeMovie, each with input to take
// and input to refuse. Report lines are parsed against a fixed token and the frame count the
// caller expects, and an empty optional stands for a refusal. Movies are built in memory by
// swfmake, either whole from sampleMovie or tag by tag, then summarized and compared with the
// values that went in. Damaged or useless heads must give no summary at all.
const QString kToken = QStringLiteral("Tk93fA");

struct ReportCase
{
    const char* what;
    const char* line;
    // The frame count the caller holds for the current movie; 0 means it is not known yet, and
    // then even "1,1,1" is refused.
    int total;
    // Empty when the line must be refused.
    std::optional<PageReport> expected;
};

class PageReportTest : public ::testing::TestWithParam<ReportCase>
{
};

TEST_P(PageReportTest, TakesOnlyWellFormedReportsInRange)
{
    const ReportCase& c = GetParam();
    const auto got = parsePageReport(QString::fromUtf8(c.line), kToken, c.total);
    // Must stop the test on a mismatch: the block below reads c.expected, which has no value in
    // the rows to be refused.
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
        EXPECT_EQ(got->kind, c.expected->kind);
        EXPECT_EQ(got->frame, c.expected->frame);
        EXPECT_EQ(got->total, c.expected->total);
        EXPECT_EQ(got->changed, c.expected->changed);
    }
}

// Frames count from 1 here: with a total of 24, frames 1 and 24 pass while 0 and 25 do not, and
// the line's own count must equal that total. A "loaded" line carries no numbers, so its report
// has frame 0 and takes the total from the caller.
INSTANTIATE_TEST_SUITE_P(
    Lines, PageReportTest,
    ::testing::Values(
        ReportCase{"first frame", "Tk93fA frame 1,24,1", 24,
                   PageReport{PageReport::Frame, 1, 24, true}},
        ReportCase{"last frame held", "Tk93fA frame 24,24,0", 24,
                   PageReport{PageReport::Frame, 24, 24, false}},
        ReportCase{"loaded", "Tk93fA loaded", 24, PageReport{PageReport::Loaded, 0, 24, false}},
        ReportCase{"one frame movie", "Tk93fA frame 1,1,0", 1,
                   PageReport{PageReport::Frame, 1, 1, false}},
        // The movie in level 1 is still loading.
        ReportCase{"not loaded yet", "Tk93fA frame undefined,undefined,1", 24, std::nullopt},
        ReportCase{"frame zero", "Tk93fA frame 0,24,1", 24, std::nullopt},
        ReportCase{"frame past the end", "Tk93fA frame 25,24,1", 24, std::nullopt},
        ReportCase{"another movie's count", "Tk93fA frame 5,99,1", 24, std::nullopt},
        ReportCase{"changed not 0 or 1", "Tk93fA frame 5,24,2", 24, std::nullopt},
        ReportCase{"changed as a word", "Tk93fA frame 5,24,true", 24, std::nullopt},
        ReportCase{"negative", "Tk93fA frame -1,24,1", 24, std::nullopt},
        ReportCase{"sign", "Tk93fA frame +5,24,1", 24, std::nullopt},
        ReportCase{"fraction", "Tk93fA frame 5.5,24,1", 24, std::nullopt},
        ReportCase{"spaces", "Tk93fA frame 5, 24,1", 24, std::nullopt},
        ReportCase{"fourth field", "Tk93fA frame 5,24,1,7", 24, std::nullopt},
        ReportCase{"two fields", "Tk93fA frame 5,24", 24, std::nullopt},
        ReportCase{"huge number", "Tk93fA frame 99999999999999999999,24,1", 24, std::nullopt},
        ReportCase{"wrong token", "Xk93fA frame 5,24,1", 24, std::nullopt},
        ReportCase{"no token", "frame 5,24,1", 24, std::nullopt},
        ReportCase{"token run into the word", "Tk93fAframe 5,24,1", 24, std::nullopt},
        ReportCase{"trailing text after loaded", "Tk93fA loaded now", 24, std::nullopt},
        ReportCase{"unknown movie count", "Tk93fA frame 1,1,1", 0, std::nullopt},
        ReportCase{"empty", "", 24, std::nullopt}),
    caseName<ReportCase>);

// The header's values with the first frame's tags.
swfmake::Movie sampleMovie()
{
    swfmake::Movie m;
    m.version = 9;
    // Half a pixel, so that a reader rounding to whole pixels is caught: at 20 twips a pixel,
    // 321.5 gives 6430.
    m.width = 321.5;
    m.height = 200;
    m.frameRate = 12.5;
    m.frameCount = 48;
    m.background = swfmake::Rgba{0x12, 0x34, 0x56, 255};
    return m;
}

TEST(MovieSummaryTest, ReadsStageRateCountBackgroundAndActionScript)
{
    // All four pairings are tried, because a compressed body has to be inflated before the stage
    // size and the tags can be read.
    for (bool compress : {false, true}) {
        for (bool as3 : {false, true}) {
            swfmake::Movie movie = sampleMovie();
            movie.compress = compress;
            movie.actionScript3 = as3;
            const auto s = summarizeMovie(swfmake::writeMovie(movie));
            ASSERT_TRUE(s) << "compress " << compress << " as3 " << as3;
            EXPECT_EQ(s->version, 9);
            EXPECT_EQ(s->widthTwips, 6430);
            EXPECT_EQ(s->heightTwips, 4000);
            EXPECT_DOUBLE_EQ(s->frameRate, 12.5);
            EXPECT_EQ(s->frameCount, 48);
            EXPECT_EQ(s->actionScript3, as3);
            ASSERT_TRUE(s->background);
            // Red sits in the high byte: 0x12, 0x34, 0x56 become 0x123456, and the alpha of 255 is
            // left out.
            EXPECT_EQ(*s->background, 0x123456u);
        }
    }
}

TEST(MovieSummaryTest, AMovieWithoutBackgroundHasNone)
{
    swfmake::Movie movie = sampleMovie();
    // No background must stay distinct from black, which would be the value 0.
    movie.background.reset();
    const auto s = summarizeMovie(swfmake::writeMovie(movie));
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->background);
}

TEST(MovieSummaryTest, OnlyTheFirstTagSaysActionScript3)
{
    // A FileAttributes-like tag later in the frame is not the movie's word.
    using namespace swfmake;
    QByteArray tags = tag(TagSetBackgroundColor, QByteArray("\x01\x02\x03", 3));
    // 0x08 is the ActionScript 3 bit, set here on purpose. The explicit length of 4 keeps the zero
    // bytes, at which a plain C string would end.
    tags += tag(TagFileAttributes, QByteArray("\x08\0\0\0", 4));
    tags += tag(TagShowFrame, {});
    const auto s = summarizeMovie(assembleMovie(9, 100, 100, 24, 1, tags, false));
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->actionScript3);
}

TEST(MovieSummaryTest, ABodyCutInsideTheFirstFrameKeepsTheHeader)
{
    swfmake::Movie movie = sampleMovie();
    // Compression makes the cut harder: the zlib stream then lacks its end, so a reader that
    // insisted on inflating all of it would lose the header too.
    movie.compress = true;
    const QByteArray whole = swfmake::writeMovie(movie);
    const auto s = summarizeMovie(whole.left(whole.size() - 10));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->frameCount, 48);
}

struct BadHead
{
    const char* what;
    QByteArray bytes;
};

class MovieSummaryRejectTest : public ::testing::TestWithParam<BadHead>
{
};

// Each input must yield an empty summary, whether it breaks off, is no movie, or has a header with
// unusable values.
TEST_P(MovieSummaryRejectTest, IsNoMovie)
{
    EXPECT_FALSE(summarizeMovie(GetParam().bytes));
}

QByteArray withoutFrames()
{
    // The header is well formed and only the frame count is 0, so the refusal must come from that
    // value.
    return swfmake::assembleMovie(8, 100, 100, 24, 0, swfmake::tag(swfmake::TagEnd, {}), false);
}

QByteArray emptyStage()
{
    // Only the width is 0; one empty side is enough for a refusal.
    return swfmake::assembleMovie(8, 0, 100, 24, 1, swfmake::tag(swfmake::TagEnd, {}), false);
}

// The explicit sizes keep the zero bytes inside the literals. The 8-byte head holds signature,
// version and length and ends where the stage rectangle would start. The "lzma" row turns the
// first letter of a good movie into Z, the mark of LZMA compression, so the signature alone must
// lead to the refusal.
INSTANTIATE_TEST_SUITE_P(
    Heads, MovieSummaryRejectTest,
    ::testing::Values(BadHead{"empty", QByteArray()},
                      BadHead{"text", QByteArray("<html>not a movie</html>")},
                      BadHead{"signature only", QByteArray("FWS")},
                      BadHead{"header without rectangle", QByteArray("FWS\x08\x20\0\0\0", 8)},
                      BadHead{"compressed garbage", QByteArray("CWS\x08\x20\0\0\0garbage!", 16)},
                      BadHead{"lzma", swfmake::writeMovie(sampleMovie()).replace(0, 1, "Z")},
                      BadHead{"no frames", withoutFrames()}, BadHead{"empty stage", emptyStage()}),
    caseName<BadHead>);

} // namespace
