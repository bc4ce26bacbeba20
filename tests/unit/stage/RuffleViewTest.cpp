// SPDX-License-Identifier: GPL-3.0-or-later
// The real stage view: the stage page with the shipped default character,
// played by Ruffle in Qt WebEngine. Its own main, as the engine must be set
// up before the application object exists.
#include "platform/web/RuffleView.h"
#include "Movie.h"
#include "lumet/stage/BackdropJpeg.h"
#include "lumet/stage/StagePage.h"
#include "support/CaseName.h"
#include "support/EventWait.h"
#include "support/PageScript.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

constexpr int kTimeoutMs = 90000; // the first frame takes seconds on a loaded machine
const QSize kStage(160, 180);     // default.swf's frame

// The names of this process's threads; the web engine's browser side,
// where gamepads are polled, runs in it.
QStringList threadNames()
{
    QStringList names;
    const QStringList tasks =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly))
            names.append(QString::fromUtf8(comm.readAll()).trimmed());
    }
    return names;
}

class RuffleViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // A backdrop of one colour that the character does not use.
        QImage backdrop(kStage, QImage::Format_RGB32);
        backdrop.fill(QColor(255, 0, 255));
        const QString backdropFile = m_dir.filePath(QStringLiteral("_bg.tmp"));
        SaveBackdropJpeg(backdrop, backdropFile);

        m_window.resize(kStage);
        m_view.widget()->setGeometry(QRect(QPoint(0, 0), kStage));
        m_view.setDocumentComplete([this](bool ok) { m_loaded = m_loaded || ok; });
        m_window.show();
        const QString appDir = QStringLiteral(LUMET_APP_DIR "/");
        m_page = FillStagePage(LoadStageTemplate(), backdropFile,
                               appDir + QStringLiteral("Lumets/default.swf"), kStage.width(),
                               kStage.height());
        m_base = QUrl::fromLocalFile(appDir + QStringLiteral("web/"));
        m_view.loadPage(m_page, m_base);
    }

    QImage grab()
    {
        return m_view.widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Whether the picture changes within `timeoutMs`.
    bool framesChange(int timeoutMs = kTimeoutMs)
    {
        QImage last = grab();
        return waitFor(
            [&] {
                const QImage now = grab();
                const bool changed = now != last;
                last = now;
                return changed;
            },
            timeoutMs);
    }

    // Whether the picture comes to rest: unchanged over a second and a half
    // of grabs. A shorter window is not enough on a loaded machine, where the
    // renderer can stall for a few hundred milliseconds between two frames of
    // a movie that still plays.
    bool framesSettle()
    {
        QImage last = grab();
        int unchanged = 0;
        return waitFor([&] {
            pumpEvents(100);
            const QImage now = grab();
            unchanged = now == last ? unchanged + 1 : 0;
            last = now;
            return unchanged >= 15;
        });
    }

    // The state of an audio context the page makes now, once it has left
    // "suspended"; "suspended" when it never does.
    QString audioState()
    {
        const QString make = QStringLiteral("window.probe=new AudioContext();true;");
        if (!runPageScript(m_view.view()->page(), make, kTimeoutMs))
            return {};
        QString state = QStringLiteral("suspended");
        waitFor(
            [&] {
                if (const auto value = runPageScript(
                        m_view.view()->page(), QStringLiteral("window.probe.state"), kTimeoutMs))
                    state = value->toString();
                return state != QLatin1String("suspended");
            },
            10000);
        return state;
    }

    void reload()
    {
        m_loaded = false;
        m_view.loadPage(m_page, m_base);
    }

    QWebEnginePage::LifecycleState lifecycle() const
    {
        return m_view.view()->page()->lifecycleState();
    }

    QTemporaryDir m_dir;
    QWidget m_window;
    RuffleView m_view{&m_window};
    bool m_loaded = false;
    QString m_page;
    QUrl m_base;
};

// The character's own sound plays from the start: nobody clicks a desktop
// character to hear it, neither at first nor after the stage was rebuilt.
TEST_F(RuffleViewTest, soundRunsWithoutAClickAfterLoadAndAfterALoadAgain)
{
    ASSERT_TRUE(waitFor([&] { return m_loaded; })) << "the stage page did not load";
    EXPECT_EQ(audioState(), QStringLiteral("running"));

    reload();
    ASSERT_TRUE(waitFor([&] { return m_loaded; })) << "the stage page did not load again";
    EXPECT_EQ(audioState(), QStringLiteral("running"));
}

// A character that can make no sound plays without an audio output: its page
// has no audio contexts, so the player mixes nothing, and the movie plays as
// ever. The next page with an output hears again.
TEST_F(RuffleViewTest, withoutAudioOutputThePageHasNoAudioAndTheMoviePlays)
{
    ASSERT_TRUE(waitFor([&] { return m_loaded; })) << "the stage page did not load";
    m_view.setAudioOutput(false);
    reload();
    ASSERT_TRUE(waitFor([&] { return m_loaded; })) << "the stage page did not load again";
    const auto audio = runPageScript(
        m_view.view()->page(),
        QStringLiteral("[typeof AudioContext,typeof webkitAudioContext].join()"), kTimeoutMs);
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->toString(), QStringLiteral("undefined,undefined"));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(framesChange()) << "the character never moved";

    m_view.setAudioOutput(true);
    reload();
    ASSERT_TRUE(waitFor([&] { return m_loaded; })) << "the stage page did not load a third time";
    EXPECT_EQ(audioState(), QStringLiteral("running"));
}

// A playing character must not keep the engine busy with what it never uses:
// Ruffle asks for gamepads on every frame, and a page that gets them has the
// engine poll them sixty times a second; an audio context at the default
// "interactive" latency wakes the page every few milliseconds.
TEST_F(RuffleViewTest, playingCharacterStartsNoGamepadPollAndHearsWithPlaybackLatency)
{
    ASSERT_TRUE(waitFor([&] { return m_loaded; })) << "the stage page did not load";
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(framesChange()) << "the character never moved";
    pumpEvents(1000); // the poll, once asked for, starts within a frame or two
    EXPECT_FALSE(threadNames().contains(QStringLiteral("Gamepad polling")))
        << "a gamepad poll runs beside the character";

    const auto latencies = runPageScript(
        m_view.view()->page(),
        QStringLiteral("var d=new AudioContext(),l=new AudioContext({latencyHint:'interactive'});"
                       "[d.baseLatency,l.baseLatency]"),
        kTimeoutMs);
    ASSERT_TRUE(latencies);
    const QVariantList pair = latencies->toList();
    ASSERT_EQ(pair.size(), 2);
    // A maker's own choice stays; the page's default is the longer one.
    EXPECT_GT(pair[0].toDouble(), pair[1].toDouble());

    // The thread is seen where there is one: a bare page that asks for the
    // gamepads on every frame starts the poll. (Last, since the thread then
    // lives as long as the process.)
    QWebEngineView bare;
    bare.resize(40, 40);
    bare.show();
    bare.setHtml(QStringLiteral("<script>(function ask(){navigator.getGamepads();"
                                "requestAnimationFrame(ask);})();</script>"));
    EXPECT_TRUE(waitFor([] { return threadNames().contains(QStringLiteral("Gamepad polling")); },
                        kTimeoutMs))
        << "no poll seen beside a page that asks for gamepads: the check above proves nothing";
}

struct PaceCase
{
    const char* what;
    double rate; // 0: the shipped character, 24 frames a second
};

// A movie of 24 frames a second (or 12, or 30) is asked to draw that many
// times a second, not at the screen's sixty, and every answer runs exactly
// one movie frame: the times the player is given lie a whole number of movie
// frames apart, and one frame apart but for a late answer (a loaded machine
// has a few).
class PacedView : public RuffleViewTest, public ::testing::WithParamInterface<PaceCase>
{
protected:
    // A bar across the stage, one step further on each of two seconds' frames.
    void playMovieAt(double rate)
    {
        swfmake::Movie m;
        m.version = 8;
        m.width = kStage.width();
        m.height = kStage.height();
        m.frameRate = rate;
        m.frameCount = int(2 * rate);
        m.shapes.push_back({QStringLiteral("bar"), swfmake::rectangle(4, 40, {0, 0, 255, 255})});
        m.objects.push_back(
            swfmake::slide(QStringLiteral("bar"), 1, kStage.width() - 4, m.frameCount));
        const QString path = m_dir.filePath(QStringLiteral("paced.swf"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_GT(file.write(swfmake::writeMovie(m)), 0);
        file.close();
        m_page = FillStagePage(LoadStageTemplate(), m_dir.filePath(QStringLiteral("_bg.tmp")), path,
                               kStage.width(), kStage.height());
        reload();
    }
};

TEST_P(PacedView, playerIsWokenOncePerMovieFrame)
{
    const double rate = GetParam().rate > 0 ? GetParam().rate : 24;
    if (GetParam().rate > 0) {
        ASSERT_NO_FATAL_FAILURE(playMovieAt(rate));
    }
    ASSERT_TRUE(waitFor([&] { return m_loaded; })) << "the stage page did not load";
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(framesChange()) << "the movie never moved";
    // Seen from the player's side: the calls it makes from now on.
    ASSERT_TRUE(runPageScript(
        m_view.view()->page(),
        QStringLiteral("window.seen=[];var ask=window.requestAnimationFrame;"
                       "window.requestAnimationFrame=function(f){return ask.call(window,"
                       "function(t){window.seen.push(t);f(t);});};true;"),
        kTimeoutMs));
    pumpEvents(2000);
    const auto seen =
        runPageScript(m_view.view()->page(), QStringLiteral("window.seen"), kTimeoutMs);
    ASSERT_TRUE(seen);
    const QVariantList times = seen->toList();
    ASSERT_GE(times.size(), 5) << "the player was hardly woken at all";
    EXPECT_LE(times.size(), 2 * rate + 3) << "woken more often than the movie has frames";
    const double step = 1000.0 / rate;
    int single = 0;
    for (int i = 1; i < times.size(); ++i) {
        const double frames = (times[i].toDouble() - times[i - 1].toDouble()) / step;
        ASSERT_GE(frames, 0.999) << "an answer that runs no movie frame, at " << i;
        ASSERT_NEAR(frames, std::round(frames), 0.001) << "a part of a frame, at " << i;
        single += std::round(frames) == 1;
    }
    EXPECT_GE(single, (times.size() - 1) / 4) << "nearly every answer was late";
}

INSTANTIATE_TEST_SUITE_P(Rates, PacedView,
                         ::testing::Values(PaceCase{"shipped character at 24", 0},
                                           PaceCase{"made movie at 12", 12},
                                           PaceCase{"made movie at 30", 30}),
                         caseName<PaceCase>);

TEST_F(RuffleViewTest, pausedStandsStillFrozenWhenHiddenAndPlaysOnWhenResumed)
{
    ASSERT_TRUE(waitFor([&] { return m_loaded; })) << "the stage page did not load";
    // The first change can be the page drawing its backdrop before the
    // player has its movie; a pause asked for then does not reach the movie.
    // Three changes in a row are the movie itself playing.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(framesChange()) << "the character never moved";

    bool answered = false;
    m_view.pausePlayer([&] { answered = true; });
    ASSERT_TRUE(waitFor([&] { return answered; }));
    // Paused: the picture comes to rest and stays so.
    ASSERT_TRUE(framesSettle()) << "the character goes on playing after the pause";
    const QImage still = grab();
    for (int i = 0; i < 4; ++i) { // a second: two dozen frames at the movie's rate
        pumpEvents(250);
        ASSERT_EQ(grab(), still) << "the character moved while paused";
    }

    // Only a page nobody sees is frozen.
    m_view.freeze();
    EXPECT_EQ(lifecycle(), QWebEnginePage::LifecycleState::Active);
    m_window.hide();
    m_view.freeze();
    EXPECT_EQ(lifecycle(), QWebEnginePage::LifecycleState::Frozen);

    m_window.show();
    m_view.resume();
    EXPECT_EQ(lifecycle(), QWebEnginePage::LifecycleState::Active);
    EXPECT_TRUE(framesChange()) << "the character stays still after resume()";
}

// Pixels of `image` within 16 of `colour` in every channel.
int pixelsOf(const QImage& image, const QColor& colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += std::abs(c.red() - colour.red()) <= 16 &&
                     std::abs(c.green() - colour.green()) <= 16 &&
                     std::abs(c.blue() - colour.blue()) <= 16;
        }
    return count;
}

const QColor kCharacterBody(0x5c, 0xcf, 0xa8); // default.swf's
const QColor kBackdrop(255, 0, 255);

// "Drawn" means the character on its backdrop; a swapped backdrop is drawn
// under the running movie, which is not loaded again.
TEST_F(RuffleViewTest, reportsTheFirstFrameAndASwappedBackdropOnceDrawn)
{
    bool drawn = false;
    m_view.whenDrawn([&] { drawn = true; });
    reload();
    ASSERT_TRUE(waitFor([&] { return drawn; })) << "no report of the first frame";
    QImage shot = grab();
    EXPECT_GT(pixelsOf(shot, kCharacterBody), 1500);
    EXPECT_GT(pixelsOf(shot, kBackdrop), 1000);

    // A report without the word of the request under way counts for
    // nothing (a movie's trace() also writes to the console).
    bool forged = false;
    m_view.whenDrawn([&] { forged = true; });
    ASSERT_TRUE(runPageScript(m_view.view()->page(),
                              QStringLiteral("console.log('stage-drawn:');"
                                             "console.log('stage-drawn:x');true;"),
                              kTimeoutMs));
    pumpEvents(200);
    EXPECT_FALSE(forged);

    QImage green(kStage, QImage::Format_RGB32);
    green.fill(QColor(0, 255, 0));
    const QString file = m_dir.filePath(QStringLiteral("_bg.tmp"));
    SaveBackdropJpeg(green, file);
    m_loaded = false;
    bool swapped = false;
    QUrl picture = QUrl::fromLocalFile(file);
    picture.setQuery(QStringLiteral("v=1"));
    m_view.swapBackdrop(picture, [&] { swapped = true; });
    ASSERT_TRUE(waitFor([&] { return swapped; })) << "no report of the new backdrop";
    shot = grab();
    EXPECT_GT(pixelsOf(shot, QColor(0, 255, 0)), 1000);
    EXPECT_EQ(pixelsOf(shot, kBackdrop), 0);
    EXPECT_GT(pixelsOf(shot, kCharacterBody), 1500);
    EXPECT_FALSE(m_loaded) << "the page was loaded again";
    EXPECT_FALSE(forged);
}

} // namespace

int main(int argc, char* argv[])
{
    RuffleView::prepareProcess(); // before the application object
    QApplication app(argc, argv);
    RuffleView::finishProcess();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
