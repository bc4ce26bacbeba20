// SPDX-License-Identifier: GPL-3.0-or-later
#include "RuffleView.h"

#include "WebEngineEnvironment.h"

#include <QColor>
#include <QCoreApplication>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// A page that does not answer (its renderer gone) must not keep the caller
// waiting for ever.
constexpr int kPauseAnswerMs = 1000;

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

// What the player needs less of than the engine gives by default, set before
// any of the page's own scripts runs:
// - Ruffle asks for the gamepads on every frame, and the first question
//   starts the engine polling them sixty times a second for the page's
//   life; a character on the desktop takes no gamepad input, so there are
//   none.
// - An audio context made with the default "interactive" latency wakes the
//   page and the audio service every ten milliseconds or so, also while
//   nothing sounds; a character's sound is not a live instrument and plays
//   with "playback" latency unless its maker asks otherwise.
const QString kPlayerCosts =
    QStringLiteral("(function(){"
                   "try{Object.defineProperty(Navigator.prototype,'getGamepads',"
                   "{value:function(){return [];},configurable:true,writable:true});}catch(e){}"
                   "var A=window.AudioContext;"
                   "if(A)window.AudioContext=class AudioContext extends A{"
                   "constructor(o){super(Object.assign({latencyHint:'playback'},o));}};"
                   "})();");

// A frozen page runs nothing: it is woken before anything is asked of it.
void activate(QWebEnginePage* page)
{
    if (page->lifecycleState() != QWebEnginePage::LifecycleState::Active)
        page->setLifecycleState(QWebEnginePage::LifecycleState::Active);
}

} // namespace

class RuffleView::Page final : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

    std::function<void(const QString&)> console;
    bool locked = false;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                  const QString&) override
    {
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

RuffleView::RuffleView(QWidget* parent) : m_view(std::make_unique<QWebEngineView>(parent))
{
    m_page = new Page(m_view.get());
    m_view->setPage(m_page);
    QWebEngineScript costs;
    costs.setName(QStringLiteral("player-costs"));
    costs.setInjectionPoint(QWebEngineScript::DocumentCreation);
    costs.setWorldId(QWebEngineScript::MainWorld);
    costs.setRunsOnSubFrames(false);
    costs.setSourceCode(kPlayerCosts);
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
}

RuffleView::~RuffleView() = default;

void RuffleView::prepareProcess()
{
    prepareWebEngineProcess();
    // The character's sound is mixed in the program's own process rather than
    // in a sandboxed process of its own: one process less for as long as the
    // character plays, and no hop between processes for every buffer. The
    // pages stay in their sandboxed renderers.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            withDisabledChromiumFeature(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"),
                                        "AudioServiceOutOfProcess"));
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

void RuffleView::loadPage(const QString& html, const QUrl& baseUrl)
{
    activate(m_view->page());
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
