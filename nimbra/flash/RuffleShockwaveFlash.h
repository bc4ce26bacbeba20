// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "nimbra/ShockwaveFlash.h"

#include "MovieSummary.h"
#include "PageReport.h"

#include <QElapsedTimer>
#include <QTimer>

#include <memory>

class RuffleView;

// The Flash control over Ruffle in a web view.
//
// An ActionScript 1/2 movie plays in level 0 by its own URL, as it would
// alone, watched by a frame watcher in a level of its own (FrameWatcher)
// whose tick reports give the frame number and the playing state, and whose
// callback plays and switches the loop. An ActionScript 3 movie loses its
// code inside another movie, so it plays directly and its frame and state
// follow the clock from its first frame: frame = elapsed x rate, modulo the
// count; with the loop off the player is paused after count / rate seconds.
// A self-stop of such a movie is not seen.
//
// A file that is no movie fails at once; a movie the web player does not
// get ready within ReadyGuardMs of its page having loaded (and again of the
// web player having started the controller) fails then.
//
// A renderer process that dies leaves the control usable: until the next
// SetMovie, which makes a new page, the control says no movie plays.
class RuffleShockwaveFlash final : public TShockwaveFlash
{
public:
    // `webDir` holds Ruffle's files (ruffle/ruffle.js).
    RuffleShockwaveFlash(QWidget* parent, const QString& webDir);
    ~RuffleShockwaveFlash() override;

    QString Movie() const override { return m_movie; }
    void SetMovie(const QString& path) override;
    bool Loop() const override { return m_loop; }
    void SetLoop(bool loop) override;
    int FrameNum() const override;
    int TotalFrames() const override;
    // Takes effect with the next movie.
    bool Menu() const override { return m_menu; }
    void SetMenu(bool menu) override { m_menu = menu; }
    // Takes effect with the next movie.
    int BGColor() const override { return m_background; }
    void SetBGColor(int rgb) override { m_background = rgb < 0 ? -1 : (rgb & 0xffffff); }
    bool IsPlaying() const override;
    void Play() override;

    // The web view's renderer process, 0 when there is none (for tests).
    qint64 rendererPid() const;

    static constexpr int ReadyGuardMs = 6000;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Mode
    {
        None,    // no movie, or one that could not be read
        Watched, // ActionScript 1/2, with the frame watcher
        Direct,  // ActionScript 3 on the clock
    };

    void makeView();
    void onConsole(const QString& line);
    void onReport(const PageReport& report);
    void onRendererGone();
    void sendOp(int op);
    void setReady();
    // The movie written last cannot be played: black, and OnMovieError.
    void fail();
    void armLoopEnd();
    double clockFrames() const; // frames elapsed on the clock since the first

    QString m_webDir;
    std::unique_ptr<RuffleView> m_view;
    bool m_rendererGone = false;

    QString m_movie;
    bool m_loop = true;
    bool m_menu = false;
    int m_background = -1;

    Mode m_mode = Mode::None;
    MovieSummary m_summary;
    QString m_token;
    QString m_callback;
    bool m_watcherLoop = true; // the loop the watcher was written with
    bool m_ready = false;
    unsigned m_generation = 0; // counts SetMovie calls

    // The watcher's last report.
    int m_frame = 0; // 1-based, 0: none yet
    int m_total = 0; // level 0's count: another movie's once one replaced it
    bool m_changed = false;
    QElapsedTimer m_sinceReport;

    // The clock of a movie played directly.
    QElapsedTimer m_clock;
    bool m_clockRunning = false;
    double m_endFrames = 0; // loop off: the clock's frame at which it stops
    int m_heldFrame = -1;   // the frame shown once the clock stopped
    QTimer m_loopEnd;
    // A page that has loaded but never tells its movie's first frame (a
    // movie the web player refuses says nothing).
    QTimer m_readyGuard;
};
