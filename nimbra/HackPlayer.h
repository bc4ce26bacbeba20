// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "nimbra/MovieChoice.h"
#include "shared/Registry.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class IHostWindow;
class TShockwaveFlash;

// What the player inside a screen-saver host needs from outside. Not owned.
struct HackPlayerServices
{
    RegistryBackends registry;
    IHostWindow* hosts = nullptr;
    // The user's "ScreenSaver.lit".
    QString listFile;
    // Makes the player as a child of the given widget; null with `error` set
    // when it cannot.
    std::function<std::unique_ptr<TShockwaveFlash>(QWidget* parent, QString* error)> loadPlayer;
    // One line on standard error: inside a host there is nobody to answer a
    // message box.
    std::function<void(const QString& message)> reportError;
    // Empty: the real file system and clock.
    MovieChoice::FileExists fileExists;
    MovieChoice::Seconds seconds;
};

// The movie list played inside a screen-saver host's window, with the full
// screen player's rules (order, random or fixed; one or several movies; long
// movies to their end, short ones for the minutes). The host owns input,
// locking and the end: there is no input filter, no password, no
// single-instance guard and no message box. A problem leaves the window
// black and says one line.
//
// Run: start(), unless it returns false wait for ended(), then finish().
class HackPlayer : public QWidget
{
    Q_OBJECT

public:
    // Where the host wants the movies, from the command line.
    struct Target
    {
        quint64 window = 0;
        // "-root" is the host's real saver: the movie played last is stored
        // so that the order goes on next time. "-window-id" is a preview.
        bool storesMovie = false;
    };

    // "-root" (into `saverWindow`, the value of $XSCREENSAVER_WINDOW, when it
    // is set, else into `rootWindow`) or "-window-id ID"; an id is hex with
    // "0x", else decimal. nullopt when the arguments name no window.
    static std::optional<Target> targetOf(const QStringList& arguments, const QString& saverWindow,
                                          quint64 rootWindow);
    static std::optional<quint64> windowIdOf(const QString& text);

    explicit HackPlayer(HackPlayerServices services, QWidget* parent = nullptr);
    ~HackPlayer() override;

    // Shows the black window inside the target and starts the list. Returns
    // false, showing nothing, when the target window does not exist.
    bool start(const Target& target);
    // Ends playing; ended() follows. Called on SIGTERM.
    void stop();
    // Stores the movie (for "-root" only) and frees the player.
    void finish();

    // Follows the host: its size, and its end.
    void watchHost();
    void onReadyStateChange(int newState);
    // The movie written last cannot be played: it counts as played at once.
    void onMovieError();
    void playTimeUp();
    void watchEnd();
    // Opens the player library and starts the chosen movie; start() calls it
    // once the window is shown.
    void loadPlayer();

    MovieChoice* choice() const { return m_choice.get(); }
    TShockwaveFlash* player() const { return m_player; }
    bool isStopped() const { return m_stopped; }

    QTimer hostWatch; // the host's size and existence
    QTimer playTime;  // a short movie's minutes (Timer3 of the full-screen player)
    QTimer endWatch;  // a long movie's end (Timer4)

Q_SIGNALS:
    void ended();

private:
    bool readSettings();
    void play(const QString& path);
    void nextMovie();

    HackPlayerServices m_services;
    Target m_target;
    std::unique_ptr<MovieChoice> m_choice;
    MovieChoice::EndWatch m_endWatch;
    TShockwaveFlash* m_player = nullptr; // a child of this; null until loaded
    QString m_pendingMovie;
    bool m_playing = false; // the settings and list were read: there is a movie to store
    bool m_stopped = false;
    bool m_finished = false;
};
