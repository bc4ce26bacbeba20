// SPDX-License-Identifier: GPL-3.0-or-later
#include "RufflePage.h"

#include "support/PageScript.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdlib>
#include <unistd.h>

namespace {

// Chromium refuses to start its sandbox as root, and these machines have no
// GPU. Set before the first view exists, which is when the engine reads them;
// a value given from outside wins.
void prepareEngineEnvironment()
{
    // An empty value counts as unset here, so exporting the variable as an empty string does not
    // keep the sandbox on for root.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
}

QString jsString(const QString& s)
{
    QString out = QStringLiteral("\"");
    for (QChar c : s) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\') || c == QLatin1Char('<'))
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

} // namespace

RufflePage::RufflePage(const QString& webDir, int width, int height, const QColor& pageColour,
                       bool transparent)
    : m_webDir(webDir), m_pageColour(pageColour), m_width(width), m_height(height),
      m_transparent(transparent)
{
    prepareEngineEnvironment();
    m_view = std::make_unique<QWebEngineView>();
    m_view->resize(width, height);
    // The page has to be visible: Chromium holds requestAnimationFrame back for hidden pages, and
    // drawnFrames counts those callbacks.
    m_view->show();
}

// Defined here, where QWebEngineView is a complete type; the header only forward-declares it, and
// unique_ptr needs the full type to delete the view.
RufflePage::~RufflePage() = default;

void RufflePage::pump(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool RufflePage::load(const QString& swfPath, int timeoutMs)
{
    // The order inside the page matters. The config stands before ruffle.js runs, and the metadata
    // listener is registered before the player exists, so the event cannot slip by; it listens in
    // the capture phase, which reaches the document even for an event that does not bubble.
    const QString html =
        QStringLiteral("<!doctype html><html><head><meta charset='utf-8'><style>"
                       "html,body{margin:0;padding:0;overflow:hidden;background:%1}</style>"
                       "<script>window.RufflePlayer=window.RufflePlayer||{};"
                       "window.RufflePlayer.config={autoplay:'on',splashScreen:false,"
                       "unmuteOverlay:'hidden',contextMenu:'off',letterbox:'off',"
                       "allowScriptAccess:false,wmode:'%5'};"
                       "window.lumetMeta=null;window.lumetFrames=0;"
                       "(function f(){window.lumetFrames++;requestAnimationFrame(f);})();"
                       "document.addEventListener('loadedmetadata',function(e){"
                       "window.lumetMeta=e.target.metadata;},true);</script>"
                       "<script src='ruffle/ruffle.js'></script></head><body><script>"
                       "const p=window.RufflePlayer.newest().createPlayer();window.lumetPlayer=p;"
                       "p.style.display='block';p.style.width='%2px';p.style.height='%3px';"
                       "document.body.appendChild(p);p.load({url:%4});</script></body></html>")
            // One pass, so a '%' in the movie's URL is never taken for a marker.
            .arg(m_pageColour.name(), QString::number(m_width), QString::number(m_height),
                 jsString(QUrl::fromLocalFile(swfPath).toString()),
                 m_transparent ? QStringLiteral("transparent") : QStringLiteral("opaque"));

    QEventLoop loop;
    bool ok = false;
    QObject::connect(m_view.get(), &QWebEngineView::loadFinished, &loop, [&](bool success) {
        ok = success;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    m_view->setUrl(QUrl(QStringLiteral("about:blank")));
    loop.exec();
    // The blank page's success must not count for the movie page: if that one times out, load has
    // to return false.
    ok = false;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    m_view->setHtml(html, QUrl::fromLocalFile(m_webDir + QStringLiteral("/")));
    loop.exec();
    return ok;
}

QVariant RufflePage::evaluate(const QString& script, int timeoutMs)
{
    return runPageScript(m_view->page(), script, timeoutMs).value_or(QVariant());
}

// Polls with a 200 ms pause between rounds. Null from the page, or no answer, becomes an empty map
// and means not yet. The deadline is checked between rounds, so one slow script call can carry the
// wait past timeoutMs.
std::optional<RuffleMetadata> RufflePage::waitForMetadata(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const QVariantMap m =
            evaluate(QStringLiteral("(function(){var p=window.lumetPlayer;"
                                    "var m=window.lumetMeta||(p&&p.metadata);"
                                    "return m?{width:m.width,height:m.height,"
                                    "frameRate:m.frameRate,numFrames:m.numFrames}:null;})()"),
                     5000)
                .toMap();
        if (!m.isEmpty()) {
            RuffleMetadata md;
            md.width = m.value(QStringLiteral("width")).toInt();
            md.height = m.value(QStringLiteral("height")).toInt();
            md.frameRate = m.value(QStringLiteral("frameRate")).toDouble();
            md.numFrames = m.value(QStringLiteral("numFrames")).toInt();
            return md;
        }
        pump(200);
    }
    return std::nullopt;
}

int RufflePage::drawnFrames()
{
    const QVariant frames = evaluate(QStringLiteral("window.lumetFrames"), 5000);
    return frames.isValid() ? frames.toInt() : -1;
}

// Counts from the value at entry: with 100 frames drawn and count 42 it returns true at a reading
// of 142. No answer at the start fails at once, while a later -1 is merely below the target and
// the polling goes on.
bool RufflePage::waitForDrawnFrames(int count, int timeoutMs)
{
    const int from = drawnFrames();
    if (from < 0)
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        pump(50);
        if (drawnFrames() >= from + count)
            return true;
    }
    return false;
}

bool RufflePage::waitForFirstFrame(QPoint probe, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const QImage img = grab();
        // A probe outside the picture never counts as drawn, so such a call runs into its timeout.
        if (img.valid(probe) && !closeTo(img.pixelColor(probe), m_pageColour, 8))
            return true;
        pump(200);
    }
    return false;
}

QImage RufflePage::grab()
{
    return m_view->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The limit is inclusive: with tolerance 8, 247 matches 255 and 246 does not. Alpha is not looked
// at.
bool closeTo(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}
