// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MovieSummary.h"

#include <QByteArray>
#include <QString>

// The controller: a one-frame ActionScript 2 movie that loads the user's
// movie into level 1 and watches its timeline, which the web player does not
// expose. Level 0 decides the stage, so the controller copies the target's
// size, rate and background and the picture is the target's own.
//
// Every tick it calls fscommand("frame", "<frame>,<total>,<changed>")
// (frame 1-based, changed 1 when the frame moved since the last tick), and
// with the loop off it stops level 1 on its last frame. It answers the
// ExternalInterface callback `callbackName` with an operation:
enum class ControllerOp
{
    Query = 0,
    Play = 1,
    Restart = 2,
    LoopOn = 3,
    LoopOff = 4,
};

struct ControllerSpec
{
    MovieSummary target;
    QString targetUrl;    // absolute URL of the user's movie
    QString callbackName; // a name the user's movie cannot guess
    bool loop = true;
    int background = -1; // 0xRRGGBB over the target's own, -1 keeps it
};

// The controller's SWF file. Throws swfmake::WriteError for values the
// format cannot hold.
QByteArray writeControllerMovie(const ControllerSpec& spec);
