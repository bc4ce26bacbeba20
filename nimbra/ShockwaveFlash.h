// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

// The Flash player control that the full-screen player and the preview
// drive. Its members are exactly those the screen saver uses.
//
// The web engine behind it takes longer to load than a plain window takes to
// appear, so the implementation lives in a library of its own in the program
// folder, opened by LoadShockwaveFlash() once the first window is on screen.
class TShockwaveFlash : public QWidget
{
public:
    using QWidget::QWidget;
    ~TShockwaveFlash() override = default;

    // Writing Movie starts loading that file (a local path); exactly one of
    // OnReadyStateChange(4), when the movie's frame count is known, or
    // OnMovieError, when the file cannot be played, follows that write (none
    // when another write overtakes it). Both come from the event loop.
    virtual QString Movie() const = 0;
    virtual void SetMovie(const QString& path) = 0;

    // Loop off: the movie stops on its last frame instead of starting over.
    virtual bool Loop() const = 0;
    virtual void SetLoop(bool loop) = 0;

    // The current frame, counted from 0; -1 before a movie is loaded.
    virtual int FrameNum() const = 0;
    // The movie's frame count; 0 before a movie is loaded.
    virtual int TotalFrames() const = 0;

    // Whether the player's context menu is offered.
    virtual bool Menu() const = 0;
    virtual void SetMenu(bool menu) = 0;

    // Background colour as 0xRRGGBB; -1 leaves the movie's own.
    virtual int BGColor() const = 0;
    virtual void SetBGColor(int rgb) = 0;

    virtual bool IsPlaying() const = 0;
    virtual void Play() = 0;

    std::function<void(int newState)> OnReadyStateChange;
    // The file written to Movie is no movie the player can play (not a
    // movie, cut short, unreadable, or never ready within a few seconds);
    // the control shows black.
    std::function<void()> OnMovieError;
};

// Opens the player library from the program folder and makes a player as a
// child of `parent`. On failure returns null and sets `error` to a message
// for the user. The first call sets up what the web engine needs of the
// process (OpenGL included), so it belongs after the first window is shown.
std::unique_ptr<TShockwaveFlash> LoadShockwaveFlash(QWidget* parent, QString* error);
// The same from the library in `folder` (which ends with '/').
std::unique_ptr<TShockwaveFlash> LoadShockwaveFlashFrom(const QString& folder, QWidget* parent,
                                                        QString* error);
