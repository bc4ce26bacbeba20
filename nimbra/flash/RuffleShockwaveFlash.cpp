// SPDX-License-Identifier: GPL-3.0-or-later
#include "RuffleShockwaveFlash.h"

#include "FrameWatcher.h"
#include "LevelZeroLoad.h"
#include "PlayerPage.h"
#include "platform/web/RuffleView.h"
#include "shared/SwfSound.h"

#include <QFileInfo>
#include <QPointer>
#include <QResizeEvent>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <cmath>

namespace {

// Plays a movie through Ruffle in a web view and answers questions about its frame and state.
// SetMovie() reads the movie's summary and picks the way: ActionScript 3 movies play directly,
// with the frame reckoned from a clock, while others run under a controller movie that reports
// each tick. Reports come in as console lines through onConsole() and onReport(), and the first
// valid one makes the player ready; commands go out as scripts run in the page. m_mode tells the
// queries which source to use, and m_generation ties a queued ready notice to its movie.
constexpr int kNameLength = 24;

// The watcher reports every tick; a page that has been silent for a few
// ticks (frozen, hung) is not playing anything.
int silenceLimitMs(double frameRate)
{
    // Three ticks, but at least a second: 1500 ms at 2 frames a second, 1000 ms at 24. A rate of 0
    // must not reach the division.
    return std::max(1000, frameRate > 0 ? static_cast<int>(3000 / frameRate) : 1000);
}

const QString kBlankPage =
    QStringLiteral("<!doctype html><html><body style=\"background:#000\"></body></html>");

} // namespace

RuffleShockwaveFlash::RuffleShockwaveFlash(QWidget* parent, const QString& webDir)
    : TShockwaveFlash(parent), m_webDir(QFileInfo(webDir).absoluteFilePath())
{
    if (!m_webDir.endsWith(QLatin1Char('/')))
        m_webDir += QLatin1Char('/');
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    m_loopEnd.setSingleShot(true);
    connect(&m_loopEnd, &QTimer::timeout, this, [this] {
        m_view->runScript(QStringLiteral(
            "(function(){var p=document.querySelector(\"ruffle-player\");if(p)p.pause();})()"));
        m_clockRunning = false;
        m_heldFrame = m_summary.frameCount - 1;
    });
    m_readyGuard.setSingleShot(true);
    m_readyGuard.setInterval(ReadyGuardMs);
    connect(&m_readyGuard, &QTimer::timeout, this, [this] {
        if (!m_ready && m_mode != Mode::None)
            fail();
    });
    makeView();
}

RuffleShockwaveFlash::~RuffleShockwaveFlash() = default;

void RuffleShockwaveFlash::makeView()
{
    m_view.reset();
    m_view = std::make_unique<RuffleView>(this);
    m_view->lockNavigation();
    m_view->setConsoleHandler([this](const QString& line) { onConsole(line); });
    // A view without a page, or with one not yet drawn, is white by default:
    // over the saver's black cover that would flash before every movie.
    m_view->view()->page()->setBackgroundColor(Qt::black);
    m_view->widget()->setGeometry(rect());
    m_view->widget()->show();
    connect(m_view->view()->page(), &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus, int) { onRendererGone(); });
    // Counted from the page, not from the write: the web engine's own start
    // takes long on a loaded machine.
    connect(m_view->view()->page(), &QWebEnginePage::loadFinished, this, [this](bool) {
        if (!m_ready && m_mode != Mode::None)
            m_readyGuard.start();
    });
    m_rendererGone = false;
}

void RuffleShockwaveFlash::resizeEvent(QResizeEvent* event)
{
    TShockwaveFlash::resizeEvent(event);
    // There is no view until makeView() has made one.
    if (m_view)
        m_view->widget()->setGeometry(rect());
}

void RuffleShockwaveFlash::SetMovie(const QString& path)
{
    ++m_generation;
    m_movie = path;
    m_mode = Mode::None;
    m_ready = false;
    m_frame = 0;
    m_total = 0;
    m_changed = false;
    m_clockRunning = false;
    m_loopEnd.stop();
    m_readyGuard.stop();
    if (m_rendererGone)
        makeView();

    const QUrl pageBase = QUrl::fromLocalFile(m_webDir);
    const auto summary = readMovieSummary(path);
    if (!summary) {
        fail();
        return;
    }
    m_summary = *summary;
    m_token = randomName(kNameLength);
    const QFileInfo file(path);

    PlayerPageSpec page;
    page.nonce = randomName(kNameLength);
    page.token = m_token;
    page.menu = m_menu;
    page.background = m_background;
    page.movieUrl = QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded);
    // Parts, variables and sounds named relatively come from beside the
    // movie, as when it plays alone.
    page.baseUrl =
        QUrl::fromLocalFile(file.absolutePath() + QLatin1Char('/')).toString(QUrl::FullyEncoded);
    if (m_summary.actionScript3 || fileLoadsIntoLevel0(path)) {
        m_mode = Mode::Direct;
    } else {
        m_mode = Mode::Watched;
        m_callback = randomName(kNameLength);
        WatcherSpec watcher;
        watcher.callbackName = m_callback;
        watcher.loop = m_loop;
        m_watcherLoop = m_loop;
        // A name beside the player's own files that no file has: only the
        // page answers it.
        page.watcherUrl =
            QUrl::fromLocalFile(m_webDir + randomName(kNameLength) + QStringLiteral(".swf"))
                .toString(QUrl::FullyEncoded);
        page.watcherData = writeWatcherMovie(watcher);
        page.watchTag = watcherLoadTag(page.watcherUrl);
    }
    // A silent movie's player would keep an audio output running for nothing.
    m_view->setAudioOutput(SwfMaySound(path));
    m_view->loadPage(playerPageHtml(page), pageBase);
}

void RuffleShockwaveFlash::onConsole(const QString& line)
{
    if (m_mode == Mode::None)
        return;
    if (const auto report = parsePageReport(line, m_token, m_summary.frameCount))
        onReport(*report);
}

void RuffleShockwaveFlash::onReport(const PageReport& report)
{
    if (m_mode == Mode::Watched && report.kind == PageReport::Frame) {
        m_frame = report.frame;
        m_total = report.total;
        m_changed = report.changed;
        m_sinceReport.start();
        // A loop switched before the watcher could answer.
        if (!m_ready && m_loop != m_watcherLoop)
            sendOp(static_cast<int>(m_loop ? WatcherOp::LoopOn : WatcherOp::LoopOff));
        setReady();
    } else if (m_mode == Mode::Watched && report.kind == PageReport::Loaded && !m_ready) {
        // The web player is up (its start is the slow part on a loaded
        // machine): the movie itself gets the whole guard from here.
        m_readyGuard.start();
    } else if (m_mode == Mode::Direct && report.kind == PageReport::Loaded && !m_ready) {
        m_clock.start();
        m_clockRunning = true;
        m_endFrames = m_summary.frameCount;
        armLoopEnd();
        setReady();
    }
}

void RuffleShockwaveFlash::fail()
{
    m_mode = Mode::None;
    m_ready = false;
    m_readyGuard.stop();
    if (!m_rendererGone)
        m_view->loadPage(kBlankPage, QUrl::fromLocalFile(m_webDir));
    const unsigned generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            if (generation == m_generation && OnMovieError)
                OnMovieError();
        },
        Qt::QueuedConnection);
}

void RuffleShockwaveFlash::setReady()
{
    if (m_ready)
        return;
    m_ready = true;
    m_readyGuard.stop();
    // Told from the event loop: the handler may well write Movie again.
    const unsigned generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            if (generation == m_generation && OnReadyStateChange)
                OnReadyStateChange(4);
        },
        Qt::QueuedConnection);
}

void RuffleShockwaveFlash::onRendererGone()
{
    // The view is only hidden here, as this runs inside a signal of its own page; SetMovie()
    // replaces it.
    m_rendererGone = true;
    m_ready = false;
    m_frame = 0;
    m_changed = false;
    m_clockRunning = false;
    m_loopEnd.stop();
    m_mode = Mode::None;
    // The control's own black shows instead of a dead page.
    if (m_view)
        m_view->widget()->hide();
}

// 2500 ms at 24 frames a second give 60. This is elapsed time, not a reading from the movie, so
// jumps in its timeline do not show.
double RuffleShockwaveFlash::clockFrames() const
{
    return m_clock.elapsed() * m_summary.frameRate / 1000.0;
}

void RuffleShockwaveFlash::armLoopEnd()
{
    if (m_loop || !m_clockRunning || m_summary.frameRate <= 0)
        return;
    // With 40 frames left at 24 a second the timer gets 1667 ms, rounded up so as not to cut the
    // last frame short. An end already passed gives 0.
    const double framesLeft = std::max(0.0, m_endFrames - clockFrames());
    m_loopEnd.start(static_cast<int>(std::ceil(framesLeft * 1000.0 / m_summary.frameRate)));
}

int RuffleShockwaveFlash::FrameNum() const
{
    switch (m_mode) {
    case Mode::Watched:
        return m_frame > 0 ? m_frame - 1 : -1;
    case Mode::Direct: {
        if (!m_ready)
            return -1;
        if (!m_clockRunning)
            return m_heldFrame;
        const double f = clockFrames();
        if (!m_loop && f >= m_endFrames)
            return m_summary.frameCount - 1;
        return static_cast<int>(std::fmod(std::floor(f), m_summary.frameCount));
    }
    case Mode::None:
        break;
    }
    return -1;
}

int RuffleShockwaveFlash::TotalFrames() const
{
    if (!m_ready)
        return 0;
    return m_mode == Mode::Watched && m_total > 0 ? m_total : m_summary.frameCount;
}

bool RuffleShockwaveFlash::IsPlaying() const
{
    switch (m_mode) {
    case Mode::Watched:
        if (m_frame == 0 || m_sinceReport.elapsed() > silenceLimitMs(m_summary.frameRate))
            return false;
        // One frame never changes, yet the movie runs.
        return m_changed || m_total == 1;
    case Mode::Direct:
        return m_ready && m_clockRunning && (m_loop || clockFrames() < m_endFrames);
    case Mode::None:
        break;
    }
    return false;
}

void RuffleShockwaveFlash::Play()
{
    if (m_mode == Mode::Watched) {
        sendOp(static_cast<int>(WatcherOp::Play));
    } else if (m_mode == Mode::Direct && m_ready && !IsPlaying()) {
        m_view->runScript(QStringLiteral(
            "(function(){var p=document.querySelector(\"ruffle-player\");if(p)p.play();})()"));
        m_clock.start();
        m_clockRunning = true;
        m_endFrames = m_summary.frameCount;
        armLoopEnd();
    }
}

void RuffleShockwaveFlash::SetLoop(bool loop)
{
    if (loop == m_loop)
        return;
    m_loop = loop;
    if (m_mode == Mode::Watched) {
        sendOp(static_cast<int>(loop ? WatcherOp::LoopOn : WatcherOp::LoopOff));
    } else if (m_mode == Mode::Direct && m_clockRunning) {
        if (loop) {
            m_loopEnd.stop();
        } else {
            // Stops at the end of the pass under way.
            const double n = m_summary.frameCount;
            m_endFrames = (std::floor(clockFrames() / n) + 1) * n;
            armLoopEnd();
        }
    }
}

void RuffleShockwaveFlash::sendOp(int op)
{
    // The name is empty until the first controller movie has been set up.
    if (m_rendererGone || m_callback.isEmpty())
        return;
    // The typeof test makes a call do nothing while the callback is not registered yet. A loop
    // switch lost that way is sent again by onReport().
    m_view->runScript(QStringLiteral("(function(){var p=document.querySelector(\"ruffle-player\");"
                                     "if(p&&typeof p[%1]===\"function\")p[%1](%2);})()")
                          .arg(jsStringLiteral(m_callback), QString::number(op)));
}

qint64 RuffleShockwaveFlash::rendererPid() const
{
    return m_view ? m_view->view()->page()->renderProcessPid() : 0;
}
