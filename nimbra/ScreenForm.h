// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MovieChoice.h"
#include "platform/ScreenGuard.h"
#include "shared/Registry.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class IMessageBox;
class ISystemBlanker;
class IWindowHints;
class QKeyEvent;
class TShockwaveFlash;

namespace nimbra {

class TExitPassForm;

// What the full-screen player needs from outside. Not owned.
struct ScreenFormServices
{
    RegistryBackends registry;
    IMessageBox* messages = nullptr;
    ISystemBlanker* blanker = nullptr;
    // Keeps the covers out of the taskbar, the pager and a shell's overview
    // (none: the window manager's choice).
    IWindowHints* windowHints = nullptr;
    // Holds keyboard, pointer and covers; null: nothing is held (the covers
    // are plain windows, the prompt opens without a grab).
    IScreenGuard* guard = nullptr;
    // The user's "ScreenSaver.lit".
    QString listFile;
    // Makes the player as a child of the given widget; null (and a message)
    // when the player library cannot be opened.
    std::function<std::unique_ptr<TShockwaveFlash>(QWidget* parent, QString* error)> loadPlayer;
    // Empty: the real file system and clock.
    MovieChoice::FileExists fileExists;
    MovieChoice::Seconds seconds;
};

// The full-screen player: a black cover over every monitor, the movie on the
// primary one, ended by input after the optional exit password. The cover is
// shown before the player library is opened, which happens after its first
// paint, so the screen is covered at once however long the web engine takes.
//
// The covers and the prompt are windows the window manager does not manage
// (nothing it offers reaches them), kept mapped and on top by the guard, which
// holds keyboard and pointer from the cover's first show to the end. A grab
// that cannot be had within GrabWaitMs is reported and ends the player: it
// never runs, nor opens the prompt, while another program holds the input.
//
// Run: FormCreate(), then showCover() unless isClosed(), wait for closed(),
// then FormDestroy().
class TScreenForm : public QWidget
{
    Q_OBJECT

public:
    // Makes the password prompt when it is first needed.
    using ExitPassFormSource = std::function<TExitPassForm&()>;

    TScreenForm(ScreenFormServices services, TExitPassForm& exitPassForm);
    // A dialog's fonts and style cost more than the cover does: with a
    // password set, the prompt is made after the cover's first paint; without
    // one, never.
    TScreenForm(ScreenFormServices services, ExitPassFormSource exitPassForm);
    ~TScreenForm() override;

    // Settings read by FormCreate.
    int MouseX = -1;
    int MouseY = -1;
    QString AppDir;
    QString ExitPassword;
    int RestoreWay = 1;

    QWidget* Panel1 = nullptr;
    TShockwaveFlash* ShockwaveFlash1 = nullptr; // null until the library has loaded
    QTimer Timer1;                              // limits the password prompt
    QTimer Timer2;                              // start-up grace
    QTimer Timer3;                              // play time of a short movie
    QTimer Timer4;                              // watches the end of a long movie

    // The movie choice; null before FormCreate has read the settings.
    MovieChoice* choice() const { return m_choice.get(); }
    QString CurrentFile() const;

    void FormCreate();
    void FormDestroy();
    void ShockwaveFlash1ReadyStateChange(int newState);
    // The movie written last cannot be played: it counts as played at once.
    void ShockwaveFlash1MovieError();
    // The input filter; returns whether the event is swallowed.
    bool ApplicationEvents1Message(QObject* watched, QEvent* event);
    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();
    void Timer4Timer();
    void RequestExit(bool isKey);
    // The focus guard, when the cover stops being the active window.
    void WMActivate();

    static constexpr int GrabWaitMs = 1000;

    // Shows the cover on every monitor and takes keyboard and pointer.
    void showCover();
    // Another start asked for the screen: the covers (and the prompt, when
    // up) are mapped, raised and focused again.
    void coverAgain();
    // Opens the player library and starts the chosen movie; the cover's
    // first paint calls it.
    void loadPlayer();
    // Ends the player (the windows go at once); closed() follows.
    void ClosePlayer();
    bool isClosed() const { return m_closed; }
    bool isInputHeld() const { return m_inputHeld; }
    // The black windows over the monitors other than the primary.
    const std::vector<std::unique_ptr<QWidget>>& otherCovers() const { return m_otherCovers; }

    // Keys that no window gets while the player runs, and that never end it.
    static bool isSwallowedKey(const QKeyEvent& key);

Q_SIGNALS:
    void closed();
    // The player library has been asked for (after the cover's first paint).
    void playerRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Before each cover is mapped: out of the taskbar, the pager and the
    // shell's overview, where a window manager would list it otherwise.
    void hintCover(QWidget* cover);
    void readSettings(TRegistry& key);
    // Once the cover has been painted: the player library is opened then.
    void requestPlayer();
    void writeMovie(const QString& path);
    void nextMovie();
    // Input counts only once the player runs (not while a start-up box is
    // up). The grace is over once its two seconds are, even when Timer2's
    // timeout waits behind input that the busy event loop (the web engine
    // loading) delivers in the same turn.
    bool inputAllowed() const
    {
        return !m_startingUp && !Timer1.isActive() &&
               (!Timer2.isActive() || Timer2.remainingTime() == 0);
    }
    TExitPassForm& exitPassForm();
    bool promptVisible() const;
    void tryGrab();
    void refuseToRun(IScreenGuard::Grab grab);
    // The windows the guard keeps on top: the covers, then the prompt.
    void keepWindows();
    // One cover per monitor, as the monitors are now.
    void layOutCovers();
    bool isOwnWindow(QObject* object) const;
    void loadPlayerOnceHeld();

    ScreenFormServices m_services;
    ExitPassFormSource m_makeExitPassForm;
    TExitPassForm* m_exitPassForm = nullptr; // null until made
    std::unique_ptr<MovieChoice> m_choice;
    MovieChoice::EndWatch m_endWatch;
    QTimer m_grabRetry;
    QTimer m_relayout;
    QElapsedTimer m_grabWait;
    std::vector<std::unique_ptr<QWidget>> m_otherCovers;
    QString m_pendingMovie;
    bool m_filterInstalled = false;
    bool m_keyboardFilter = false;
    bool m_holdBlanker = false; // FormCreate got that far
    // FormCreate runs: its message boxes take their own keys and clicks.
    bool m_startingUp = false;
    bool m_painted = false;
    bool m_inputHeld = false;
    bool m_refused = false; // the grab could not be had
    bool m_playerRequested = false;
    bool m_closed = false;
    bool m_destroyed = false;
};

} // namespace nimbra
