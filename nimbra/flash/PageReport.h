// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

#include <optional>

// What the player page tells the program. Everything arrives through the
// page's console, where the user's movie can write too (its trace, its own
// fscommand calls), so every line is untrusted input: a line that is not
// exactly one of these forms, with values in range, is nothing.
struct PageReport
{
    enum Kind
    {
        Frame,  // the frame watcher's tick: frame, total, changed
        Loaded, // a movie played directly has its first frame
    };
    Kind kind = Frame;
    int frame = 0; // 1-based, 1..total
    int total = 0; // the frame count of the movie in level 0
    bool changed = false;
};

// `line` is one console line; `token` the page's secret prefix; `total`
// the frame count the movie's header gives, 0 when there is no movie. A
// frame report carries its own count, up to the format's 65535: a movie
// that loads another into level 0 hands the timeline to that one.
std::optional<PageReport> parsePageReport(QStringView line, QStringView token, int total);
