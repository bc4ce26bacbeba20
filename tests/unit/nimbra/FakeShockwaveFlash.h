// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "nimbra/ShockwaveFlash.h"

#include <QStringList>

// A player that records what it is told; a test sets what it reports.
class FakeShockwaveFlash final : public TShockwaveFlash
{
public:
    using TShockwaveFlash::TShockwaveFlash;

    QString Movie() const override { return movies.isEmpty() ? QString() : movies.last(); }
    void SetMovie(const QString& path) override
    {
        movies.append(path);
        calls.append(QStringLiteral("Movie"));
    }
    bool Loop() const override { return loop; }
    void SetLoop(bool on) override
    {
        loop = on;
        calls.append(QStringLiteral("Loop"));
    }
    int FrameNum() const override { return frameNum; }
    int TotalFrames() const override { return totalFrames; }
    bool Menu() const override { return menu; }
    void SetMenu(bool on) override { menu = on; }
    int BGColor() const override { return bgColor; }
    void SetBGColor(int rgb) override
    {
        bgColor = rgb;
        calls.append(QStringLiteral("BGColor"));
    }
    bool IsPlaying() const override { return playing; }
    void Play() override
    {
        ++playCalls;
        playing = !stuck;
    }

    // As the real player does once a movie's frame count is known.
    void loaded(int frames)
    {
        // The state is filled in before the callback, because a handler may read the frame count
        // or the playing flag at once.
        totalFrames = frames;
        frameNum = 0;
        playing = true;
        if (OnReadyStateChange)
            OnReadyStateChange(4);
    }

    // As the real player does for a file it cannot play.
    void failed()
    {
        totalFrames = 0;
        frameNum = -1;
        playing = false;
        if (OnMovieError)
            OnMovieError();
    }

    QStringList movies;
    QStringList calls;
    bool loop = false;
    int frameNum = -1;
    int totalFrames = 0;
    bool menu = true;
    int bgColor = 0x123456;
    bool playing = false;
    bool stuck = false; // Play does nothing (a movie cut short)
    int playCalls = 0;
};
