// SPDX-License-Identifier: GPL-3.0-or-later
#include "RuffleView.h"

#include <QColor>
#include <QCoreApplication>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <unistd.h>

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

// A frozen page runs nothing: it is woken before anything is asked of it.
void activate(QWebEnginePage* page)
{
    if (page->lifecycleState() != QWebEnginePage::LifecycleState::Active)
        page->setLifecycleState(QWebEnginePage::LifecycleState::Active);
}

} // namespace

RuffleView::RuffleView(QWidget* parent) : m_view(std::make_unique<QWebEngineView>(parent))
{
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    QWebEngineSettings* settings = m_view->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    QObject::connect(m_view.get(), &QWebEngineView::loadFinished, m_view.get(), [this](bool ok) {
        if (m_complete)
            m_complete(ok);
    });
}

RuffleView::~RuffleView() = default;

void RuffleView::prepareProcess()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Chromium will not start its sandbox as root. A normal user keeps it.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Without the GPU, Qt Quick's own software renderer composes the page
    // at little more than half the cost of its emulated OpenGL.
    if (qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS")
            .contains(QLatin1String("--disable-gpu")) &&
        qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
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
