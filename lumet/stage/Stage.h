// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lumet/stage/StagePlacement.h"
#include "shared/Registry.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class ICompositorWatch;
class IStageDesktop;
class IStageView;
class QEvent;
class QWidget;
struct TSwfInfo;

// What the stage works with. Not owned; all must outlive the stage.
struct StageServices
{
    // The desktop keys ("Wallpaper", "Background") that the backdrop watch
    // reads; the watch ticks when `registry.desktop` tells of a change.
    RegistryBackends registry;
    // The desktop under the stage. None: nothing is uncovered and the
    // backdrop is black.
    IStageDesktop* desktop = nullptr;
    // Makes the web view inside the stage window. None: the stage is placed
    // and its backdrop taken, but no page is loaded.
    std::function<std::unique_ptr<IStageView>(QWidget* parent)> makeView;
    // The base of the stage page: the program folder's "web/" folder, where
    // the player's script is.
    QUrl pageBase;
    // Whether a compositing manager shows the desktop through the stage's
    // transparent pixels. None: the stage always stands on a copied backdrop.
    ICompositorWatch* compositor = nullptr;
};

// What the stage reads of the character it plays, each time it needs it.
struct StageCharacter
{
    std::function<bool()> shown;   // ShowLumet: the character is to be shown
    std::function<QString()> file; // LumetFile: the movie the page plays
};

// The stage: the main window seen as the place on the desktop where the
// character stands. It owns the web view inside the window, the stage
// rectangle, the backdrop file, the build, the backdrop watch (Timer3) and the
// mouse on the stage. The window itself belongs to the caller.
//
// Hiding, showing and rebuilding keep one rule: a hidden stage's page costs
// nothing, and a shown stage's movie goes on from where it stood.
// - HideStage pauses the player first; only when the pause has answered is
//   the window hidden and the page frozen (a player paused after hiding
//   starts its movie again from the first frame when shown).
// - A build while the character is not shown loads no page: the page is
//   loaded when the stage is next shown. A page that completes loading while
//   hidden, or is hidden before it completes, is paused and frozen in the
//   same way and loaded afresh when shown: a player frozen before it has its
//   movie stays empty.
// - ShowStage resumes a paused page (or loads the pending one) and shows the
//   window.
// - Every hide, show or rebuild supersedes the pause still under way: a show
//   after a hide whose pause has not answered yet wins (the window stays up,
//   the movie goes on), and no earlier pause's answer hides a rebuilt page.
// m_playback with m_pauseTicket, and m_loadOnShow, are that rule's state.
// - A stage hidden for long (dropPageTimer(): two minutes, or the
//   milliseconds in LUMET_DROP_HIDDEN_PAGE_MS) gives its page's
//   memory back: the web view goes, and with it the page's renderer. The
//   next show makes a new view and loads the page of the last build, on the
//   backdrop copied then (a desktop change seen meanwhile has rebuilt it as
//   for any hidden stage); the movie starts from its first frame, concealed
//   until drawn like every load.
//
// Nothing of a page shows before it has drawn. Every page load conceals the
// window (mapped, so that the web view draws, but off the screen; see
// IStageDesktop::setConcealed) until the page reports its movie's first
// frame, or 5 seconds have passed for a movie that never draws. A
// rebuild of a shown, playing stage on a copied backdrop whose movie and
// size stay keeps its page: it conceals the window instead of hiding it,
// copies the desktop, moves the window and swaps the page's backdrop, and
// reveals it once a frame with the new backdrop is drawn; the movie goes on.
// Only a new movie, a new size, a change of mode or a stage with no running
// page loads a new page. m_concealed with m_revealTicket is that state.
//
// The window has an alpha channel. While a compositing manager runs, the
// stage is translucent: its page has no backdrop and a transparent
// background, so the real desktop shows around the character, and nothing
// serves the copy any more (no "show desktop", no capture wait, no backdrop
// file, no rebuild when the desktop's picture or colour changes; a drag
// only moves the window). Without one, the page stands on the copied
// backdrop and looks as it would in an opaque window. A compositing manager
// that starts or stops rebuilds a built stage in the other mode.
//
// Capitalised names (BuildStage, Timer3, StageLeft, ...) are those the
// program is described with; lower-case ones are the program's own.
class Stage : public QObject
{
    Q_OBJECT

public:
    Stage(QWidget& window, StageServices services, StageCharacter character,
          QObject* parent = nullptr);
    ~Stage() override;

    // Sets the stage rectangle for a movie with header `info` by `rule`, from
    // the corner StageLeft/StageTop.
    void PlaceStage(StageRule rule, const TSwfInfo& info);
    // Uncovers the desktop, copies the piece under the stage rectangle into
    // BackdropFile, moves and sizes the window and loads the stage page for
    // the character's file (or swaps the backdrop of the running page, see
    // the class comment). Callers hide the window before (rebuild() does
    // both) and show it after, as their own step says; the window then stays
    // concealed until the page has drawn. The first build of the run starts
    // Timer3. Throws EFCreateError when the backdrop cannot be written; the
    // page of the previous build then stays, where it was.
    void BuildStage();
    // "Hide Lumet": see the class comment.
    void HideStage();
    // "Show Lumet" and the end of every rebuild that shows the stage.
    void ShowStage();
    // Hides the window (or conceals it, when the build keeps the page), waits
    // `settleMs` for the desktop to settle, builds, and shows the window
    // again when `showAfter` (also when the build fails: the previous page,
    // where it was; the error then goes on to the caller).
    void rebuild(bool showAfter, int settleMs = 0);
    // The backdrop watch, Timer3's tick: rebuilds the stage when the
    // desktop's picture or colour changes, and shows it again only when the
    // character is shown. Timer3 fires once after the first build (the
    // first values are only remembered) and then once after each burst of
    // change notifications of the desktop; only a desktop that gives none
    // has it tick every second.
    void Timer3Timer();
    // The page has loaded (or failed to): its body loses its border.
    void CppWebBrowser1DocumentComplete(bool ok);
    // The mouse on the program's windows, before they see it: dragging the
    // stage (only while `commandsEnabled`) and the right-button menu
    // (menuRequested). Returns true when `event` is consumed.
    bool ApplicationEvents1Message(QObject* watched, QEvent* event, bool commandsEnabled);

    // The stage rectangle in screen pixels, right and bottom exclusive.
    int StageLeft() const { return m_rect.left; }
    int StageTop() const { return m_rect.top; }
    int StageRight() const { return m_rect.right; }
    int StageBottom() const { return m_rect.bottom; }
    // The corner as stored at the last exit (-1: not placed yet); placement
    // starts from it.
    void setCorner(StageCorner corner);

    // The JPEG of the desktop under the stage ("_bg.tmp" in the user's
    // temporary folder).
    const QString& BackdropFile() const { return m_backdropFile; }
    void setBackdropFile(const QString& path) { m_backdropFile = path; }

    // The desktop's picture and colour as the watch last saw them.
    const QString& LastWallpaper() const { return m_lastWallpaper; }
    const QString& LastBackground() const { return m_lastBackground; }

    // The drag under way, and the cursor's offset from the window's corner.
    bool Dragging() const { return m_dragging; }
    int DragOffsetX() const { return m_dragOffset.x(); }
    int DragOffsetY() const { return m_dragOffset.y(); }

    // The backdrop watch's timer, started by the first build.
    QTimer& Timer3() { return m_timer3; }
    // Whether the watch follows the desktop's change notifications (else it
    // reads the desktop keys every second).
    bool watchIsNotified() const { return m_watchNotified; }
    // The web view; null without a view maker.
    IStageView* CppWebBrowser1() const { return m_view.get(); }

    // Whether a build has run in this run.
    bool isBuilt() const { return m_built; }
    // Whether the last build made a translucent stage (see the class comment).
    bool isTranslucent() const { return m_translucent; }
    // The time-out after which a concealed stage is shown although its page
    // has not reported a frame.
    QTimer& revealTimer() { return m_revealTimer; }
    // Runs while the stage is hidden and its page frozen; when it fires the
    // web view is dropped (see the class comment).
    QTimer& dropPageTimer() { return m_dropTimer; }

Q_SIGNALS:
    // A right-button press that opens the tray menu at `at`.
    void menuRequested(QPoint at);

private:
    enum class Playback
    {
        Playing, // the page runs (or there is none yet)
        Pausing, // the pause with m_pauseTicket is under way; its answer
                 // hides the window and freezes the page
        Paused,  // told to pause (and frozen once the answer came); the next
                 // ShowStage resumes it
    };

    struct Rect
    {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };

    void makeView();
    void dropPage();
    void loadPage();
    bool keepsPage() const;
    void conceal();
    quint64 awaitReveal();
    void reveal(quint64 ticket);
    void pause();
    void pauseAnswered(quint64 ticket);
    std::optional<QString> readDesktopValue(const QString& key, const QString& name);
    void rememberDesktopValues();
    bool watchDesktopValue(const QString& key, const QString& name, QString& last);
    void desktopChanged();
    QList<QRect> monitors() const;
    void compositorChanged(bool compositing);

    QWidget& m_window;
    StageServices m_services;
    StageCharacter m_character;
    std::unique_ptr<IStageView> m_view;
    QTimer m_timer3;
    Rect m_rect;
    QString m_backdropFile;
    QString m_lastWallpaper;
    QString m_lastBackground;
    bool m_desktopValuesKnown = false; // read by a copy or a tick
    bool m_dragging = false;
    QPoint m_dragOffset;

    // What the page in the view shows, and whether it may show yet.
    QString m_pageMovie; // the movie and size of m_page
    QSize m_pageSize;
    bool m_pageMaySound = true; // the movie of m_page may make sound
    QString m_viewMovie;        // those of the page last loaded into the view
    QSize m_viewSize;
    bool m_viewTranslucent = false;
    int m_backdropVersion = 0;  // tells each swapped backdrop from the last
    bool m_concealed = false;   // the window is off the screen until revealed
    quint64 m_revealTicket = 0; // the load or swap whose frame reveals it
    QTimer m_revealTimer;       // reveals it anyway
    QTimer m_dropTimer;         // drops the view of a stage hidden for long
    bool m_viewDropped = false; // m_view was dropped; the next load makes one

    bool m_built = false;
    Playback m_playback = Playback::Playing;
    quint64 m_pauseTicket = 0;
    QString m_page;              // the stage page of the last build
    bool m_pageComplete = false; // the view has reported m_page loaded
    bool m_loadOnShow = false;   // m_page is loaded when the stage is next shown
    bool m_translucent = false;  // m_page has no backdrop (a compositor runs)

    // The backdrop watch.
    bool m_watchNotified = false; // the desktop tells of changes: Timer3 is single-shot
    bool m_inWatch = false;       // Timer3Timer runs (its rebuild may run the event loop)
    bool m_watchAgain = false;    // a change was told during Timer3Timer
};
