// SPDX-License-Identifier: GPL-3.0-or-later
// The Flash control as nimbra gets it: made by the player library in the
// program folder, playing movies of our own movie writer in Ruffle. Its own
// main, as the engine must be set up before the application object exists.
#include "Movie.h"
#include "MovieDescription.h"
#include "SwfActions.h"
#include "SwfWriter.h"
#include "nimbra/ShockwaveFlash.h"
#include "nimbra/ShockwaveFlashLibrary.h"
#include "nimbra/ShockwaveFlashProcess.h"
#include "support/EventWait.h"
#include "support/PageScript.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <signal.h>
#include <sys/stat.h>

namespace {

constexpr int kTimeoutMs = 90000; // the first frame takes seconds on a loaded machine

CreateShockwaveFlashFn libraryFactory()
{
    static QLibrary library(QStringLiteral(LUMET_APP_DIR "/") +
                            QLatin1String(kShockwaveFlashLibrary));
    return reinterpret_cast<CreateShockwaveFlashFn>(library.resolve(kCreateShockwaveFlashSymbol));
}

swfmake::Movie plainMovie(int frames, double rate = 24)
{
    swfmake::Movie m;
    m.version = 8;
    m.width = 200;
    m.height = 150;
    m.frameRate = rate;
    m.frameCount = frames;
    m.background = swfmake::Rgba{20, 120, 60, 255};
    return m;
}

class FlashPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const CreateShockwaveFlashFn create = libraryFactory();
        ASSERT_NE(create, nullptr) << "the player library does not export its factory";
        m_window.resize(200, 150);
        m_flash.reset(create(&m_window, LUMET_APP_DIR "/web/"));
        ASSERT_NE(m_flash, nullptr);
        m_flash->resize(200, 150);
        m_flash->OnReadyStateChange = [this](int state) {
            if (state == 4)
                ++m_readyCount;
        };
        m_window.show();
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    QString writeMovie(const QString& name, const swfmake::Movie& movie)
    {
        return writeFile(name, swfmake::writeMovie(movie));
    }

    // Plays `path` and waits for its ready state 4.
    void play(const QString& path)
    {
        const int before = m_readyCount;
        m_flash->SetMovie(path);
        ASSERT_TRUE(waitFor([&] { return m_readyCount > before; }))
            << "no ready state 4 for " << path.toStdString();
    }

    QWebEnginePage* page() const { return m_flash->findChild<QWebEngineView*>()->page(); }

    QTemporaryDir m_dir;
    QWidget m_window;
    std::unique_ptr<TShockwaveFlash> m_flash;
    int m_readyCount = 0;
};

TEST_F(FlashPlayerTest, FramesCountFromZeroAndWrapAround)
{
    play(writeMovie(QStringLiteral("wrap.swf"), plainMovie(24)));
    EXPECT_EQ(m_flash->TotalFrames(), 24);
    // Every frame number seen lies in range, and the movie comes round.
    bool late = false, wrapped = false;
    ASSERT_TRUE(waitFor([&] {
        const int f = m_flash->FrameNum();
        EXPECT_GE(f, 0);
        EXPECT_LT(f, 24);
        late = late || f >= 20;
        wrapped = wrapped || (late && f <= 3);
        return wrapped;
    })) << "the movie never came round";
    EXPECT_TRUE(m_flash->IsPlaying());
}

TEST_F(FlashPlayerTest, MovieThatStopsItselfIsSeenStoppedAndPlayResumesIt)
{
    swfmake::Movie movie = plainMovie(40);
    movie.stopFrame = 10;
    play(writeMovie(QStringLiteral("stops.swf"), movie));
    ASSERT_TRUE(waitFor([&] { return m_flash->FrameNum() == 9 && !m_flash->IsPlaying(); }));
    pumpEvents(500);
    EXPECT_EQ(m_flash->FrameNum(), 9);
    EXPECT_FALSE(m_flash->IsPlaying());

    m_flash->Play();
    ASSERT_TRUE(waitFor([&] { return m_flash->FrameNum() > 9; }));
    EXPECT_TRUE(m_flash->IsPlaying());
}

TEST_F(FlashPlayerTest, LoopOffHoldsTheLastFrame)
{
    m_flash->SetLoop(false);
    play(writeMovie(QStringLiteral("once.swf"), plainMovie(12)));
    ASSERT_TRUE(waitFor([&] { return m_flash->FrameNum() == 11 && !m_flash->IsPlaying(); }));
    pumpEvents(1000);
    EXPECT_EQ(m_flash->FrameNum(), 11);

    // Loop on again: the next pass runs on past the end.
    m_flash->SetLoop(true);
    m_flash->Play();
    ASSERT_TRUE(waitFor([&] { return m_flash->IsPlaying() && m_flash->FrameNum() < 11; }));
}

TEST_F(FlashPlayerTest, LoopSwitchedOffWhileLoadingStillHoldsTheLastFrame)
{
    m_flash->SetMovie(writeMovie(QStringLiteral("late.swf"), plainMovie(12)));
    m_flash->SetLoop(false);
    ASSERT_TRUE(waitFor([&] { return m_flash->FrameNum() == 11 && !m_flash->IsPlaying(); }));
}

// A movie that can make no sound gets no audio output at all: nothing
// mixes and plays its silence. One with a script may start one.
TEST_F(FlashPlayerTest, OnlyAMovieThatMaySoundGetsAnAudioOutput)
{
    using namespace swfmake;
    // A movie whose only script stops it at a frame cannot sound; one whose
    // script calls a method (as `new Sound().start()` does) may.
    ActionWriter call;
    call.push({QStringLiteral("x")});
    call.getVariable(QStringLiteral("o"));
    call.push({QStringLiteral("f")});
    call.op(ActionCallMethod);
    call.op(ActionPop);
    QByteArray called = doActionTag(call);
    for (int i = 0; i < 24; ++i)
        called += tag(TagShowFrame, {});
    called += tag(TagEnd, {});
    Movie stopping = plainMovie(24);
    stopping.stopFrame = 20;
    struct Case
    {
        const char* name;
        QByteArray file;
        const char* audio;
    };
    for (const Case& c :
         {Case{"silent", swfmake::writeMovie(plainMovie(24)), "undefined"},
          Case{"stopping", swfmake::writeMovie(stopping), "undefined"},
          Case{"calling", assembleMovie(8, 200, 150, 24, 24, called, false), "function"}}) {
        SCOPED_TRACE(c.name);
        play(writeFile(QString::fromLatin1(c.name) + QStringLiteral(".swf"), c.file));
        const auto audio = runPageScript(page(), QStringLiteral("typeof AudioContext"), kTimeoutMs);
        ASSERT_TRUE(audio.has_value());
        EXPECT_EQ(audio->toString().toStdString(), c.audio);
    }
}

TEST_F(FlashPlayerTest, ActionScript3MovieFollowsTheClock)
{
    swfmake::Movie movie = plainMovie(24, 12);
    movie.actionScript3 = true;
    m_flash->SetLoop(false);
    play(writeMovie(QStringLiteral("as3.swf"), movie));
    EXPECT_EQ(m_flash->TotalFrames(), 24);
    EXPECT_TRUE(m_flash->IsPlaying());
    const int early = m_flash->FrameNum();
    EXPECT_GE(early, 0);
    EXPECT_LT(early, 12);
    // 24 frames at 12 per second: over after two seconds, on the last frame.
    ASSERT_TRUE(waitFor([&] { return !m_flash->IsPlaying(); }, 10000));
    EXPECT_EQ(m_flash->FrameNum(), 23);
    m_flash->Play();
    EXPECT_TRUE(m_flash->IsPlaying());
    EXPECT_LT(m_flash->FrameNum(), 12);
}

TEST_F(FlashPlayerTest, ReadyStateComesOncePerWriteOfMovie)
{
    const QString a = writeMovie(QStringLiteral("a.swf"), plainMovie(24));
    const QString b = writeMovie(QStringLiteral("b.swf"), plainMovie(30));
    play(a);
    play(a); // the same file again is a new write
    EXPECT_EQ(m_readyCount, 2);
    pumpEvents(1500);
    EXPECT_EQ(m_readyCount, 2) << "a write told its ready state more than once";

    // A write overtaken by the next one tells nothing.
    m_flash->SetMovie(a);
    play(b);
    pumpEvents(1500);
    EXPECT_EQ(m_readyCount, 3);
    EXPECT_EQ(m_flash->TotalFrames(), 30);
    EXPECT_EQ(m_flash->Movie(), b);
}

struct BrokenFile
{
    const char* name;
    // Makes the file in `dir` from a good compressed movie; returns its path.
    std::function<QString(const QString& dir, const QByteArray& movie)> make;
};

QString fileWith(const QString& dir, const QByteArray& bytes)
{
    const QString path = dir + QStringLiteral("/broken.swf");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

class BrokenMovieTest : public FlashPlayerTest, public ::testing::WithParamInterface<BrokenFile>
{
};

// A file that is no movie, or is cut short, fails at once: OnMovieError
// once, never ready state 4, no player on the page; the control stays
// usable for the next movie.
TEST_P(BrokenMovieTest, FailsAtOnceAndTheNextMovieStillPlays)
{
    swfmake::Movie movie = plainMovie(24);
    movie.compress = true;
    const QByteArray good = swfmake::writeMovie(movie);
    int loads = 0;
    int errors = 0;
    m_flash->OnMovieError = [&] { ++errors; };
    QObject::connect(page(), &QWebEnginePage::loadFinished, page(), [&](bool) { ++loads; });
    const QString broken = GetParam().make(m_dir.path(), good);
    m_flash->SetMovie(broken);
    EXPECT_EQ(errors, 0) << "told before the write returned";
    // Well inside the guard for a page that says nothing.
    ASSERT_TRUE(waitFor([&] { return errors > 0; }, 2000)) << "no error for the file";
    // The load has ended once the page shown for the file has: a page
    // without a player has nothing left that could report.
    ASSERT_TRUE(waitFor([&] { return loads > 0; })) << "the page for the file never loaded";
    const auto players = runPageScript(
        page(), QStringLiteral("document.querySelectorAll('ruffle-player').length"), kTimeoutMs);
    ASSERT_TRUE(players.has_value());
    EXPECT_EQ(players->toInt(), 0) << "a player took the file";
    pumpEvents(500);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(m_readyCount, 0);
    EXPECT_EQ(m_flash->FrameNum(), -1);
    EXPECT_EQ(m_flash->TotalFrames(), 0);
    EXPECT_FALSE(m_flash->IsPlaying());

    // Written again and overtaken by the next write at once: it tells
    // nothing.
    m_flash->SetMovie(broken);
    play(writeMovie(QStringLiteral("good.swf"), plainMovie(24)));
    EXPECT_TRUE(waitFor([&] { return m_flash->IsPlaying(); }));
    EXPECT_EQ(errors, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenMovieTest,
    ::testing::Values(
        BrokenFile{"Empty", [](const QString& d, const QByteArray&) { return fileWith(d, {}); }},
        BrokenFile{"Text", [](const QString& d,
                              const QByteArray&) { return fileWith(d, "just some text\n"); }},
        BrokenFile{"HeaderOnly",
                   [](const QString& d, const QByteArray& m) { return fileWith(d, m.left(8)); }},
        BrokenFile{"CutInTheBody",
                   [](const QString& d, const QByteArray& m) {
                       return fileWith(d, m.left(m.size() / 2));
                   }},
        // LZMA-packed movies are not read.
        BrokenFile{"Lzma",
                   [](const QString& d, const QByteArray& m) {
                       return fileWith(d, QByteArray("ZWS") + m.mid(3));
                   }},
        BrokenFile{"Folder",
                   [](const QString& d, const QByteArray&) {
                       const QString path = d + QStringLiteral("/folder.swf");
                       EXPECT_TRUE(QDir().mkpath(path));
                       return path;
                   }},
        BrokenFile{"Fifo",
                   [](const QString& d, const QByteArray&) {
                       const QString path = d + QStringLiteral("/fifo.swf");
                       EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
                       return path;
                   }},
        BrokenFile{"Missing", [](const QString& d,
                                 const QByteArray&) { return d + QStringLiteral("/gone.swf"); }}),
    [](const ::testing::TestParamInfo<BrokenFile>& info) { return std::string(info.param.name); });

// A compressed movie damaged after its first frame: its header reads well,
// but the web player refuses it without a word. It fails once the guard is
// up, the page goes black, and the next movie still plays.
TEST_F(FlashPlayerTest, AMovieThePlayerRefusesFailsWithinTheGuard)
{
    swfmake::Movie movie = swfmake::parseMovieDescription(QStringLiteral(
        "movie width=160 height=120 rate=24 frames=200 version=8\nbackground #aa0000\n"
        "shape box fill=#00aa00\n  rect 0 0 40 40\nend\n"
        "object b shape=box depth=1\n  key 1 x=0 y=0\n  key 200 x=120 y=80\nend\n"));
    movie.compress = true;
    QByteArray damaged = swfmake::writeMovie(movie);
    for (qsizetype i = damaged.size() / 3; i < damaged.size() / 3 + 40; ++i)
        damaged[i] = char(0x55);

    int errors = 0;
    m_flash->OnMovieError = [&] { ++errors; };
    QElapsedTimer sincePage;
    QObject::connect(page(), &QWebEnginePage::loadFinished, page(),
                     [&](bool) { sincePage.start(); });
    m_flash->SetMovie(writeFile(QStringLiteral("damaged.swf"), damaged));
    ASSERT_TRUE(waitFor([&] { return errors > 0; })) << "no error for the damaged movie";
    ASSERT_TRUE(sincePage.isValid());
    EXPECT_LT(sincePage.elapsed(), 15000) << "the player waited for it for long";
    EXPECT_EQ(m_readyCount, 0);
    EXPECT_EQ(m_flash->TotalFrames(), 0);
    EXPECT_FALSE(m_flash->IsPlaying());
    ASSERT_TRUE(waitFor([&] {
        const auto players = runPageScript(
            page(), QStringLiteral("document.querySelectorAll('ruffle-player').length"), 5000);
        return players && players->toInt() == 0;
    })) << "the refused movie's page is still up";

    play(writeMovie(QStringLiteral("good.swf"), plainMovie(24)));
    pumpEvents(8000); // past the guard
    EXPECT_EQ(errors, 1) << "the guard outlived its movie";
    EXPECT_TRUE(m_flash->IsPlaying());
}

// A movie of ours that tries what a hostile one would: run script through
// ExternalInterface and a javascript: URL, lead the page away, and fake the
// frame watcher's reports. None of it takes.
TEST_F(FlashPlayerTest, HostileMovieChangesNothing)
{
    using namespace swfmake;
    ActionWriter a;
    const QString js = QStringLiteral("document.title='owned';window.owned=1");
    // getURL("javascript:...", "")
    a.push({QStringLiteral("javascript:") + js, QString()});
    a.getUrl2();
    // ExternalInterface.call("eval", js)
    a.push({js, QStringLiteral("eval"), std::int32_t{2}});
    a.getVariable(QStringLiteral("flash"));
    a.push({QStringLiteral("external")});
    a.op(ActionGetMember);
    a.push({QStringLiteral("ExternalInterface")});
    a.op(ActionGetMember);
    a.push({QStringLiteral("call")});
    a.op(ActionCallMethod);
    a.op(ActionPop);
    // getURL(<another page>, "_self")
    a.push({QStringLiteral("file:///etc/hostname"), QStringLiteral("_self")});
    a.getUrl2();
    // fscommand("frame", ...) with reports of another movie and out of range
    for (const char* fake : {"5,99,1", "0,24,1", "30,24,1", "7,24,2"}) {
        a.push({QStringLiteral("FSCommand:frame"), QString::fromLatin1(fake)});
        a.getUrl2();
    }
    // Last in the same block, a harmless step the control can see: stop on
    // frame 20. Seeing it shows that the block ran to its end.
    a.gotoFrame(19);
    a.op(ActionStop);
    QByteArray tags = tag(TagFileAttributes, QByteArray(4, '\0'));
    tags += doActionTag(a);
    for (int i = 0; i < 24; ++i)
        tags += tag(TagShowFrame, {});
    tags += tag(TagEnd, {});
    const QString path =
        writeFile(QStringLiteral("hostile.swf"), assembleMovie(8, 200, 150, 24, 24, tags, false));

    play(path);
    const QUrl pageUrl = page()->url();
    // The watcher still tells the movie's real frame, not the faked ones.
    ASSERT_TRUE(waitFor([&] { return !m_flash->IsPlaying() && m_flash->FrameNum() == 19; }))
        << "the movie's actions never ran to their end; frame " << m_flash->FrameNum();
    pumpEvents(500); // what the actions asked for would have happened by now
    EXPECT_NE(page()->title().toStdString(), "owned");
    EXPECT_EQ(page()->url().toString().toStdString(), pageUrl.toString().toStdString());
    const auto owned = runPageScript(page(), QStringLiteral("typeof window.owned"), kTimeoutMs);
    ASSERT_TRUE(owned.has_value());
    EXPECT_EQ(owned->toString().toStdString(), "undefined");
    EXPECT_EQ(m_flash->TotalFrames(), 24);
    m_flash->Play();
    EXPECT_TRUE(waitFor([&] { return m_flash->IsPlaying() && m_flash->FrameNum() != 19; }));
}

TEST_F(FlashPlayerTest, KilledRendererLeavesTheControlUsable)
{
    const QString path = writeMovie(QStringLiteral("victim.swf"), plainMovie(24));
    play(path);
    const qint64 pid = page()->renderProcessPid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    ASSERT_TRUE(waitFor([&] { return !m_flash->IsPlaying() && m_flash->FrameNum() == -1; }));
    m_flash->Play(); // harmless on a dead page

    play(path);
    EXPECT_TRUE(waitFor([&] { return m_flash->IsPlaying(); }));
    EXPECT_NE(page()->renderProcessPid(), pid);
}

} // namespace

int main(int argc, char* argv[])
{
    PrepareShockwaveFlashProcess(); // before the application object
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
