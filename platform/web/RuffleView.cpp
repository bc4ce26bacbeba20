// SPDX-License-Identifier: GPL-3.0-or-later
#include "RuffleView.h"

#include "WebEngineEnvironment.h"

#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <utility>

namespace {

// A page that does not answer (its renderer gone) must not keep the caller
// waiting for ever.
constexpr int kPauseAnswerMs = 1000;
// The page's word that a frame is drawn comes before that frame is painted
// into the widget: the report waits for this many paints of the widget, or
// this long, when nothing moves.
constexpr int kPaintsAfterReport = 2;
constexpr int kPaintWaitMs = 300;

// The players Ruffle put in place of the page's <object> and <embed>.
const QString kEachPlayer = QStringLiteral(
    "document.querySelectorAll('ruffle-object,ruffle-embed,ruffle-player').forEach(function(p){");

// Paused where it stands; the play button Ruffle shows over a paused movie
// is hidden too (the next play() hides it for good).
const QString kPause =
    kEachPlayer + QStringLiteral("try{if(p.suspend)p.suspend();else p.pause();}catch(e){}"
                                 "var b=p.shadowRoot&&p.shadowRoot.getElementById('play-button');"
                                 "if(b)b.style.display='none';});true;");

const QString kResume =
    kEachPlayer + QStringLiteral("try{if(p.resume)p.resume();else p.play();}catch(e){}});true;");

// The scripts every page gets before its own (scripts/*.js): fewer gamepad
// polls and audio wake-ups, and animation frames paced to the movie's rate.
QString playerScripts()
{
    QString source;
    for (const char* name : {":/lumet/web/player-costs.js", ":/lumet/web/frame-pacing.js"}) {
        QFile file(QString::fromLatin1(name));
        if (file.open(QIODevice::ReadOnly))
            source += QString::fromUtf8(file.readAll()) + QLatin1Char('\n');
        else
            qWarning("page script %s is missing", name);
    }
    return source;
}

// A page without audio contexts: Ruffle then plays through its silent audio
// backend, with no audio output opened and nothing mixed.
const QString kNoAudioOutputName = QStringLiteral("no-audio-output");
const QString kNoAudioOutput =
    QStringLiteral("window.AudioContext=undefined;window.webkitAudioContext=undefined;");

// A frozen page runs nothing: it is woken before anything is asked of it.
void activate(QWebEnginePage* page)
{
    if (page->lifecycleState() != QWebEnginePage::LifecycleState::Active)
        page->setLifecycleState(QWebEnginePage::LifecycleState::Active);
}

// The console line with which the page says that a frame is drawn; the
// one-off word after it tells the report asked for from any other line.
const QString kDrawnReport = QStringLiteral("stage-drawn:");
const QString kDrawnWatchName = QStringLiteral("stage-drawn-watch");

// Two animation frames after the change: the first runs before the frame
// that holds it is drawn, the second once that frame is out.
QString reportAfterNextFrame(const QString& token)
{
    return QStringLiteral("requestAnimationFrame(function(){requestAnimationFrame(function(){"
                          "console.log('%1%2');});});")
        .arg(kDrawnReport, token);
}

// Ruffle tells that its player has the whole movie by "loadeddata" on its
// element, which a capturing listener on the document sees; its first frame
// is drawn on the player's next tick.
QString firstFrameWatch(const QString& token)
{
    return QStringLiteral("(function(){var seen=false;document.addEventListener('loadeddata',"
                          "function(){if(seen)return;seen=true;%1},true);})();")
        .arg(reportAfterNextFrame(token));
}

// `text` as a JavaScript string literal that nothing in it can end.
QString scriptString(const QString& text)
{
    QString literal = QStringLiteral("'");
    for (const QChar c : text) {
        if (c.isLetterOrNumber() && c.unicode() < 0x80)
            literal += c;
        else
            literal += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return literal + QLatin1Char('\'');
}

// The new picture is loaded and decoded before the body takes it, so that
// the frame drawn next already has it.
QString backdropSwap(const QUrl& picture, const QString& token)
{
    // Encoded so that it stays one token inside url("...").
    QString url = picture.toString(QUrl::FullyEncoded);
    url.replace(QLatin1Char('"'), QStringLiteral("%22"));
    url.replace(QLatin1Char('\''), QStringLiteral("%27"));
    url.replace(QLatin1Char('('), QStringLiteral("%28"));
    url.replace(QLatin1Char(')'), QStringLiteral("%29"));
    url.replace(QLatin1Char('\\'), QStringLiteral("%5C"));
    return QStringLiteral("(function(){var u=%1;function drawn(){%2}var i=new Image();"
                          "i.onload=function(){(i.decode?i.decode():Promise.resolve())"
                          ".catch(function(){}).then(function(){"
                          "document.body.style.backgroundImage='url(\"'+u+'\")';drawn();});};"
                          "i.onerror=drawn;i.src=u;})();true;")
        .arg(scriptString(url), reportAfterNextFrame(token));
}

} // namespace

class RuffleView::Page final : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

    std::function<void(const QString&)> console;
    std::function<bool(const QString&)> report; // true: the line was the report
    bool locked = false;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                  const QString&) override
    {
        if (report && report(message))
            return;
        if (console)
            console(message);
    }

    // The program's own loads (setUrl, setHtml) are the typed ones; the page
    // itself can start any other kind.
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (!locked)
            return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
        return isMainFrame && type == NavigationTypeTyped;
    }
};

// Calls back once the widget that shows the page has been painted a number
// of times.
class RuffleView::PaintWatch final : public QObject
{
public:
    explicit PaintWatch(QObject* parent) : QObject(parent)
    {
        m_fallback.setSingleShot(true);
        m_fallback.setInterval(kPaintWaitMs);
        connect(&m_fallback, &QTimer::timeout, this, [this] { finish(); });
    }

    void after(QWidget* target, int paints, std::function<void()> done)
    {
        if (m_target != target) {
            if (m_target)
                m_target->removeEventFilter(this);
            m_target = target;
            if (target)
                target->installEventFilter(this);
        }
        m_left = paints;
        m_done = std::move(done);
        if (!target) {
            finish();
            return;
        }
        m_fallback.start();
    }

    void cancel()
    {
        m_fallback.stop();
        m_done = nullptr;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Once the paint itself is over.
        if (m_done && event->type() == QEvent::Paint && --m_left == 0)
            QTimer::singleShot(0, this, [this] { finish(); });
        return false;
    }

private:
    void finish()
    {
        m_fallback.stop();
        if (auto done = std::exchange(m_done, nullptr))
            done();
    }

    QPointer<QWidget> m_target;
    int m_left = 0;
    std::function<void()> m_done;
    QTimer m_fallback;
};

RuffleView::RuffleView(QWidget* parent) : m_view(std::make_unique<QWebEngineView>(parent))
{
    m_page = new Page(m_view.get());
    m_view->setPage(m_page);
    QWebEngineScript costs;
    costs.setName(QStringLiteral("player-costs"));
    costs.setInjectionPoint(QWebEngineScript::DocumentCreation);
    costs.setWorldId(QWebEngineScript::MainWorld);
    costs.setRunsOnSubFrames(false);
    costs.setSourceCode(playerScripts());
    m_page->scripts().insert(costs);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    QWebEngineSettings* settings = m_view->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    // Nobody clicks a character on the desktop before it may be heard: its
    // sound plays from the start, and again after every new page.
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    QObject::connect(m_view.get(), &QWebEngineView::loadFinished, m_view.get(), [this](bool ok) {
        if (m_complete)
            m_complete(ok);
    });
    m_page->report = [this](const QString& line) { return takeDrawnReport(line); };
    m_paints = new PaintWatch(m_view.get());
}

RuffleView::~RuffleView() = default;

void RuffleView::prepareProcess()
{
    prepareWebEngineProcess();
}

void RuffleView::finishProcess()
{
    finishWebEngineProcess();
}

void RuffleView::setConsoleHandler(std::function<void(const QString&)> handler)
{
    m_page->console = std::move(handler);
}

void RuffleView::lockNavigation()
{
    m_page->locked = true;
}

QWidget* RuffleView::widget()
{
    return m_view.get();
}

QString RuffleView::expectDrawn(std::function<void()> drawn)
{
    m_paints->cancel();
    m_drawn = std::move(drawn);
    // Per request: a report meant for an earlier one (or written by anyone
    // who cannot know the word) is not taken for it.
    m_drawnToken = QString::number(QRandomGenerator::system()->generate64(), 36) +
                   QString::number(QRandomGenerator::system()->generate64(), 36);
    return m_drawnToken;
}

bool RuffleView::takeDrawnReport(const QString& line)
{
    if (!line.startsWith(kDrawnReport))
        return false;
    if (m_drawn && !m_drawnToken.isEmpty() && line.mid(kDrawnReport.size()) == m_drawnToken) {
        m_drawnToken.clear();
        // The widget that Chromium's frames are painted into.
        m_paints->after(m_view->focusProxy(), kPaintsAfterReport, std::exchange(m_drawn, nullptr));
    }
    return true;
}

void RuffleView::whenDrawn(std::function<void()> drawn)
{
    expectDrawn(std::move(drawn));
    m_watchNextLoad = true;
}

void RuffleView::swapBackdrop(const QUrl& picture, std::function<void()> drawn)
{
    const QString token = expectDrawn(std::move(drawn));
    activate(m_view->page());
    m_view->page()->runJavaScript(backdropSwap(picture, token));
}

void RuffleView::loadPage(const QString& html, const QUrl& baseUrl)
{
    activate(m_view->page());
    QWebEngineScriptCollection& scripts = m_view->page()->scripts();
    for (const QWebEngineScript& old : scripts.find(kDrawnWatchName))
        scripts.remove(old);
    if (m_watchNextLoad) {
        m_watchNextLoad = false;
        QWebEngineScript watch;
        watch.setName(kDrawnWatchName);
        watch.setSourceCode(firstFrameWatch(m_drawnToken));
        watch.setInjectionPoint(QWebEngineScript::DocumentCreation);
        watch.setWorldId(QWebEngineScript::MainWorld);
        watch.setRunsOnSubFrames(false);
        scripts.insert(watch);
    } else {
        // A load nobody waits for ends every wait.
        m_paints->cancel();
        m_drawn = nullptr;
        m_drawnToken.clear();
    }
    m_view->setUrl(QUrl(QStringLiteral("about:blank")));
    m_view->setHtml(html, baseUrl);
}

void RuffleView::setDocumentComplete(std::function<void(bool)> handler)
{
    m_complete = std::move(handler);
}

void RuffleView::runScript(const QString& script)
{
    m_view->page()->runJavaScript(script);
}

void RuffleView::pausePlayer(std::function<void()> done)
{
    auto once = std::make_shared<std::function<void()>>(std::move(done));
    auto finish = [once] {
        if (*once) {
            auto call = std::move(*once);
            *once = nullptr;
            call();
        }
    };
    m_view->page()->runJavaScript(kPause, [finish](const QVariant&) { finish(); });
    QTimer::singleShot(kPauseAnswerMs, m_view.get(), finish);
}

void RuffleView::freeze()
{
    // Only a page that is not visible can be frozen.
    if (!m_view->isVisible())
        m_view->page()->setLifecycleState(QWebEnginePage::LifecycleState::Frozen);
}

void RuffleView::resume()
{
    activate(m_view->page());
    m_view->page()->runJavaScript(kResume);
}

void RuffleView::setTransparentBackground(bool transparent)
{
    m_view->page()->setBackgroundColor(transparent ? QColor(Qt::transparent) : QColor(Qt::white));
}

void RuffleView::setAudioOutput(bool enabled)
{
    QWebEngineScriptCollection& scripts = m_view->page()->scripts();
    for (const QWebEngineScript& old : scripts.find(kNoAudioOutputName))
        scripts.remove(old);
    if (enabled)
        return;
    QWebEngineScript silence;
    silence.setName(kNoAudioOutputName);
    silence.setSourceCode(kNoAudioOutput);
    silence.setInjectionPoint(QWebEngineScript::DocumentCreation);
    silence.setWorldId(QWebEngineScript::MainWorld);
    silence.setRunsOnSubFrames(false);
    scripts.insert(silence);
}
