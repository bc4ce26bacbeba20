// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// The frame watcher: a one-frame ActionScript 2 movie that the player loads
// into a level of its own, far above any a movie uses, beside the user's
// movie in level 0. The web player does not expose the timeline; the watcher
// reads it from `_level0` with its own onEnterFrame, so whatever the movie
// does to level 0 (its own onEnterFrame, tellTarget, stop) leaves the watcher
// alone, and the movie keeps its stage, its `_url` and its `_level0`.
//
// Every tick it calls fscommand("frame", "<frame>,<total>,<changed>") about
// level 0 (frame 1-based, changed 1 when the frame moved since the last
// tick), and with the loop off it stops level 0 on its last frame. It
// answers the ExternalInterface callback `callbackName` with an operation:
enum class WatcherOp
{
    Query = 0,
    Play = 1,
    Restart = 2,
    LoopOn = 3,
    LoopOff = 4,
};

// The watcher's level.
constexpr int kWatcherLevel = 16000;

struct WatcherSpec
{
    QString callbackName; // a name the user's movie cannot guess
    bool loop = true;
};

// The watcher's SWF file. Throws swfmake::WriteError for a name the format
// cannot hold.
QByteArray writeWatcherMovie(const WatcherSpec& spec);

// The DoAction tag the player adds to the first frame of every ActionScript
// 1/2 movie it fetches: when that movie is the one in level 0, it loads the
// watcher from `watcherUrl` into the watcher's level. A movie loaded into
// another level or a clip does nothing more; one that replaces level 0
// (which unloads every level, the watcher's too) brings the watcher back.
// Written with SWF 4 actions only, so that every version runs it.
QByteArray watcherLoadTag(const QString& watcherUrl);
