// SPDX-License-Identifier: GPL-3.0-or-later
#include "lumet/stage/Stage.h"

#include "lumet/stage/BackdropJpeg.h"
#include "lumet/stage/StagePage.h"
#include "platform/CompositorWatch.h"
#include "platform/DesktopAppearance.h"
#include "platform/StageDesktop.h"
#include "platform/StageView.h"
#include "shared/SettingsKeys.h"
#include "shared/SwfSound.h"
#include "shared/Swfinf.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QWidget>
#include <QWindow>

namespace {

constexpr int kCaptureDelayMs = 500;
constexpr int kRebuildDelayMs = 1000;
constexpr int kWatchIntervalMs = 1000;
// A movie that never draws must not keep the character away for good.
constexpr int kRevealAfterMs = 5000;
// Long enough that hiding the character for a moment and showing it again
// keeps its movie where it stood; a page reloads in a second or two.
constexpr int kDropPageAfterMs = 2 * 60 * 1000;
const char* const kDropPageAfterVariable = "LUMET_DROP_HIDDEN_PAGE_MS";

const QString kBorderNone = QStringLiteral("document.body.style.border='none';");

// The tray icon's own window keeps its right button: the icon reports the
// press and the main window opens the menu on the release. Qt offers no
// public way to tell that window apart. Checked against Qt 6.4.2, where the
// X11 tray icon (XEmbed) is a top-level QWidget of the private class named
// here. A Qt that names it otherwise, or has no such window, only makes this
// test false: the press then opens the menu like a press anywhere else in the
// program, so the menu still opens, on the press instead of the release.
const char* const kTrayIconWindowClass = "QSystemTrayIconSys";

bool isTrayIconWindow(const QWindow* window)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() == window)
            return widget->inherits(kTrayIconWindowClass);
    return false;
}

} // namespace

Stage::Stage(QWidget& window, StageServices services, StageCharacter character, QObject* parent)
    : QObject(parent), m_window(window), m_services(std::move(services)),
      m_character(std::move(character))
{
    m_timer3.setObjectName(QStringLiteral("Timer3"));
    m_timer3.setInterval(kWatchIntervalMs);
    connect(&m_timer3, &QTimer::timeout, this, &Stage::Timer3Timer);
    // Reading the desktop keys every second keeps a hidden character awake
    // for nothing: where the desktop tells of its changes, Timer3 only runs
    // after one. A desktop without notifications keeps the per-second tick.
    if (IDesktopAppearance* appearance = m_services.registry.desktop)
        m_watchNotified = appearance->setChanged([this] { desktopChanged(); });
    m_timer3.setSingleShot(m_watchNotified);

    // Chosen before the native window exists: an alpha channel cannot be
    // given to it later. One window then serves both kinds of page.
    m_window.setAttribute(Qt::WA_TranslucentBackground);
    // A click drags the character or opens the menu; the keyboard stays
    // where it was, so no window manager key (Alt+F4) reaches the stage.
    m_window.setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    if (m_services.compositor)
        m_services.compositor->setChanged([this](bool on) { compositorChanged(on); });
    m_revealTimer.setSingleShot(true);
    m_revealTimer.setInterval(kRevealAfterMs);
    connect(&m_revealTimer, &QTimer::timeout, this, [this] { reveal(m_revealTicket); });

    m_dropTimer.setSingleShot(true);
    // Shorter for the desktop tests and benchmarks, which cannot wait minutes.
    bool given = false;
    const int dropAfterMs = qEnvironmentVariableIntValue(kDropPageAfterVariable, &given);
    m_dropTimer.setInterval(given && dropAfterMs >= 0 ? dropAfterMs : kDropPageAfterMs);
    connect(&m_dropTimer, &QTimer::timeout, this, &Stage::dropPage);

    makeView();
}

void Stage::makeView()
{
    if (!m_services.makeView)
        return;
    m_view = m_services.makeView(&m_window);
    m_view->widget()->setObjectName(QStringLiteral("CppWebBrowser1"));
    m_view->widget()->setGeometry(
        QRect(QPoint(0, 0), m_viewDropped ? m_pageSize : QSize(412, 306)));
    m_view->setDocumentComplete([this](bool ok) { CppWebBrowser1DocumentComplete(ok); });
    m_viewDropped = false;
}

void Stage::dropPage()
{
    // Only a page that is hidden and frozen, as the timer's start found it.
    if (!m_view || m_playback != Playback::Paused || m_window.isVisible())
        return;
    m_view.reset();
    m_viewDropped = true;
    m_pageComplete = false;
    m_loadOnShow = true;
}

Stage::~Stage()
{
    if (m_services.registry.desktop)
        m_services.registry.desktop->setChanged({});
    if (m_services.compositor)
        m_services.compositor->setChanged({});
}

QList<QRect> Stage::monitors() const
{
    return m_services.desktop ? m_services.desktop->monitors() : QList<QRect>();
}

void Stage::setCorner(StageCorner corner)
{
    m_rect.left = corner.left;
    m_rect.top = corner.top;
}

void Stage::PlaceStage(StageRule rule, const TSwfInfo& info)
{
    const QList<QRect> desktop = monitors();
    const StageCorner corner{m_rect.left, m_rect.top};
    const QSize size = StageSizeOf(info);
    // Fitted to the monitor its corner is on; the primary for the default
    // corner, which a huge stage would push off every monitor.
    const QRect home = corner.left == -1 || corner.top == -1
                           ? desktop.value(0)
                           : StageMonitor(QRect(corner.left, corner.top, 1, 1), desktop);
    const QSize fitted = FitStageSize(size, home.size());
    const QRect stage = PlaceStageRect(rule, corner, fitted, desktop);
    m_rect.left = stage.left();
    m_rect.top = stage.top();
    m_rect.right = m_rect.left + stage.width();
    m_rect.bottom = m_rect.top + stage.height();
}

void Stage::BuildStage()
{
    const int w = m_rect.right - m_rect.left;
    const int h = m_rect.bottom - m_rect.top;
    const QRect area(m_rect.left, m_rect.top, w, h);
    const bool translucent = m_services.compositor && m_services.compositor->compositing();
    const bool keep = keepsPage();
    // The running page stays, but must neither be copied nor show at the
    // new place with its old backdrop.
    if (keep)
        conceal();
    auto failed = qScopeGuard([this, keep] {
        if (keep)
            reveal(awaitReveal()); // where it was, as it was
    });

    if (!translucent) {
        QImage backdrop;
        if (IStageDesktop* desktop = m_services.desktop) {
            // Other windows would be copied into the backdrop otherwise.
            desktop->showDesktop();
            desktop->wait(kCaptureDelayMs);
            // What the copy shows: a change from here on is a change, also
            // one made before the watch's first tick, and a picture that a
            // desktop without one gets later (xfdesktop or caja starting
            // after lumet, as at a login).
            rememberDesktopValues();
            backdrop = desktop->grabScreen(area);
            // The user's windows come back as they were at once.
            desktop->restoreDesktop();
        }
        if (backdrop.isNull() && w > 0 && h > 0) {
            // No screen to copy: the movie then stands on black, as it would
            // on the parts of a stage that lie off screen.
            backdrop = QImage(w, h, QImage::Format_RGB32);
            backdrop.fill(Qt::black);
        }
        SaveBackdropJpeg(backdrop, m_backdropFile);
    } else if (!m_backdropFile.isEmpty()) {
        // A copy from an earlier build would only grow stale.
        QFile::remove(m_backdropFile);
    }

    m_window.setGeometry(area);
    if (m_view)
        m_view->widget()->setGeometry(0, 0, w, h);

    m_pageMovie = m_character.file();
    m_pageSize = QSize(w, h);
    m_page = translucent ? FillTranslucentStagePage(LoadStageTemplate(), m_pageMovie, w, h)
                         : FillStagePage(LoadStageTemplate(), m_backdropFile, m_pageMovie, w, h);
    m_translucent = translucent;
    failed.dismiss();
    if (keep) {
        // The page reads the file afresh only under a name it has not seen.
        QUrl picture = QUrl::fromLocalFile(m_backdropFile);
        picture.setQuery(QStringLiteral("v=%1").arg(++m_backdropVersion));
        const quint64 ticket = awaitReveal();
        m_view->swapBackdrop(picture, [this, ticket] { reveal(ticket); });
    } else {
        m_pageComplete = false;
        m_pageMaySound = SwfMaySound(m_pageMovie);
        if (m_character.shown()) {
            loadPage();
        } else {
            // A page loaded behind a hidden window is paused and frozen
            // before its player has its movie, and comes back empty: it is
            // loaded when the stage is shown. The old page stays as still
            // as it was.
            m_loadOnShow = true;
        }
    }

    if (!m_built) {
        m_built = true;
        m_timer3.start();
    }
}

bool Stage::keepsPage() const
{
    // Only a running page on the screen that has drawn (a swap's frame could
    // come before the movie's first), whose movie and size are those of the
    // build, on a copied backdrop before and after.
    if (!m_view || !m_pageComplete || m_loadOnShow || m_playback != Playback::Playing ||
        !m_window.isVisible() || m_concealed || !m_character.shown() || m_viewTranslucent)
        return false;
    if (m_services.compositor && m_services.compositor->compositing())
        return false;
    const QSize size(m_rect.right - m_rect.left, m_rect.bottom - m_rect.top);
    return m_viewMovie == m_character.file() && m_viewSize == size;
}

void Stage::conceal()
{
    if (!m_services.desktop || !m_view)
        return;       // nothing would reveal it
    m_window.winId(); // the shape belongs to the native window
    m_services.desktop->setConcealed(m_window.windowHandle(), true);
    m_concealed = true;
}

quint64 Stage::awaitReveal()
{
    m_revealTimer.start();
    return ++m_revealTicket;
}

void Stage::reveal(quint64 ticket)
{
    if (ticket != m_revealTicket)
        return; // a later load or swap decides
    m_revealTimer.stop();
    if (!m_concealed)
        return;
    m_concealed = false;
    if (!m_services.desktop)
        return;
    // The reveal shows the newest frame at once; the toolkit's own drawing
    // follows in step.
    m_services.desktop->setConcealed(m_window.windowHandle(), false);
    m_window.repaint();
}

void Stage::loadPage()
{
    m_loadOnShow = false;
    m_dropTimer.stop();
    if (m_viewDropped)
        makeView();
    if (m_view) {
        m_viewMovie = m_pageMovie;
        m_viewSize = m_pageSize;
        m_viewTranslucent = m_translucent;
        conceal();
        const quint64 ticket = awaitReveal();
        m_view->whenDrawn([this, ticket] { reveal(ticket); });
        m_view->setTransparentBackground(m_translucent);
        m_view->setAudioOutput(m_pageMaySound);
        m_view->loadPage(m_page, m_services.pageBase);
    }
    // A new page plays; no earlier pause may touch it.
    m_playback = Playback::Playing;
}

void Stage::pause()
{
    m_playback = Playback::Pausing;
    const quint64 ticket = ++m_pauseTicket;
    m_view->pausePlayer([this, ticket] { pauseAnswered(ticket); });
}

void Stage::pauseAnswered(quint64 ticket)
{
    if (m_playback != Playback::Pausing || ticket != m_pauseTicket)
        return; // superseded by a later hide, show or rebuild
    m_playback = Playback::Paused;
    m_window.hide();
    m_view->freeze();
    m_dropTimer.start();
    // Off the screen anyway; a frame that never came no longer counts.
    reveal(awaitReveal());
}

void Stage::HideStage()
{
    // A page hidden before it has loaded would not finish loading.
    if (!m_pageComplete)
        m_loadOnShow = true;
    if (!m_view) {
        m_window.hide();
        return;
    }
    pause(); // the window goes when the player has stopped
}

void Stage::ShowStage()
{
    m_dropTimer.stop();
    if (m_loadOnShow && m_built)
        loadPage();
    else if (m_view && m_playback != Playback::Playing)
        m_view->resume();
    m_playback = Playback::Playing;
    m_window.show();
    m_window.raise();
}

void Stage::rebuild(bool showAfter, int settleMs)
{
    // A page that stays is concealed by the build. Any other is replaced:
    // the window goes at once, and a pause still under way must not hide
    // the new page.
    if (!keepsPage()) {
        if (m_playback == Playback::Pausing)
            m_playback = Playback::Paused;
        m_window.hide();
    }
    if (settleMs > 0 && m_services.desktop)
        m_services.desktop->wait(settleMs);
    try {
        BuildStage();
    } catch (...) {
        if (showAfter)
            ShowStage(); // the previous page, where it was
        throw;
    }
    if (showAfter)
        ShowStage();
}

void Stage::CppWebBrowser1DocumentComplete(bool ok)
{
    if (!ok || !m_view)
        return;
    m_pageComplete = true;
    m_view->runScript(kBorderNone);
    // Loaded while the character is hidden (it was hidden during the load):
    // the page must cost nothing, and is loaded again when shown, as its
    // player may not have its movie yet.
    if (!m_character.shown() && !m_window.isVisible()) {
        m_loadOnShow = true;
        pause();
    }
}

std::optional<QString> Stage::readDesktopValue(const QString& key, const QString& name)
{
    TRegistry desktop(m_services.registry);
    desktop.SetRootKey(RootKey::CurrentUser);
    if (!desktop.OpenKey(key, false))
        return std::nullopt;
    const QString value = desktop.ReadString(name);
    desktop.CloseKey();
    return value;
}

void Stage::rememberDesktopValues()
{
    if (const auto wallpaper = readDesktopValue(SettingsKeys::DesktopKey, SettingsKeys::Wallpaper))
        m_lastWallpaper = *wallpaper;
    if (const auto colour = readDesktopValue(SettingsKeys::ColorsKey, SettingsKeys::Background))
        m_lastBackground = *colour;
    m_desktopValuesKnown = true;
}

bool Stage::watchDesktopValue(const QString& key, const QString& name, QString& last)
{
    const std::optional<QString> value = readDesktopValue(key, name);
    if (!value)
        return false;
    if (!m_desktopValuesKnown) {
        // Nothing was copied against known values yet (a translucent
        // stage): the first values seen are only remembered.
        last = *value;
        return false;
    }
    if (*value == last)
        return false;
    last = *value;
    return true;
}

void Stage::desktopChanged()
{
    // The watch starts with the first build, which takes the first values.
    if (!m_built)
        return;
    // Never into a tick under way (its rebuild waits in the event loop):
    // one more tick follows it instead.
    if (m_inWatch) {
        m_watchAgain = true;
        return;
    }
    // A burst of notifications (a picture and a colour set together) falls
    // within one interval and gives one tick.
    if (!m_timer3.isActive())
        m_timer3.start();
}

void Stage::Timer3Timer()
{
    m_timer3.stop();
    m_inWatch = true;
    // However the tick ends, the watch goes on: one failed build must not
    // end it for the rest of the run. Polled, the next tick is a second
    // away; notified, only a change told meanwhile brings one.
    auto restart = qScopeGuard([this] {
        m_inWatch = false;
        if (!m_watchNotified || m_watchAgain)
            m_timer3.start();
        m_watchAgain = false;
    });

    // A translucent stage shows the new picture by itself; the values are
    // still followed, so that only later changes count once it is not.
    if (watchDesktopValue(SettingsKeys::DesktopKey, SettingsKeys::Wallpaper, m_lastWallpaper) &&
        !m_translucent)
        rebuild(m_character.shown(), kRebuildDelayMs);
    if (watchDesktopValue(SettingsKeys::ColorsKey, SettingsKeys::Background, m_lastBackground) &&
        !m_translucent)
        rebuild(m_character.shown(), kRebuildDelayMs);
    m_desktopValuesKnown = true;
}

void Stage::compositorChanged(bool compositing)
{
    // An unbuilt stage takes the mode of its first build.
    if (!m_built || compositing == m_translucent)
        return;
    // Shown again at once when the character is: the movie starts afresh in
    // the new page.
    rebuild(m_character.shown());
}

bool Stage::ApplicationEvents1Message(QObject* watched, QEvent* event, bool commandsEnabled)
{
    // Every mouse event reaches the window it happens in before any widget
    // in it: looking at windows only sees each event once.
    if (!watched->isWindowType())
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
        return false;
    auto* window = static_cast<QWindow*>(watched);
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint cursor = mouse->globalPosition().toPoint();

    switch (type) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton) {
            // Only a press on the stage itself drags it: a press in the menu
            // or a dialog must not carry the character along.
            if (commandsEnabled && window == m_window.windowHandle()) {
                m_dragging = true;
                m_dragOffset = cursor - m_window.pos();
            }
            return false;
        }
        if (mouse->button() == Qt::RightButton && window->type() != Qt::Popup &&
            !isTrayIconWindow(window)) {
            Q_EMIT menuRequested(cursor);
            return true; // no other context menu
        }
        return false;
    case QEvent::MouseMove:
        if (m_dragging)
            m_window.move(cursor - m_dragOffset);
        return false;
    case QEvent::MouseButtonRelease:
        if (mouse->button() != Qt::LeftButton || !m_dragging)
            return false;
        m_dragging = false;
        if (m_window.x() == m_rect.left && m_window.y() == m_rect.top)
            return false; // a click: no rebuild
        m_rect.left = m_window.x();
        m_rect.top = m_window.y();
        m_rect.right = m_window.width() + m_rect.left;
        m_rect.bottom = m_window.height() + m_rect.top;
        if (m_translucent)
            return false; // the desktop shows through wherever the window is
        // After the release has reached the page, not from inside its
        // delivery: the build waits and loads a new page.
        QTimer::singleShot(0, this, [this] { rebuild(true); });
        return false;
    default:
        return false;
    }
}
