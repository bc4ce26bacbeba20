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
        Frame,  // the controller's tick: frame, total, changed
        Loaded, // a movie played directly has its first frame
    };
    Kind kind = Frame;
    int frame = 0; // 1-based, 1..total
    int total = 0; // the movie's frame count
    bool changed = false;
};

// `line` is one console line; `token` the page's secret prefix; `total`
// the frame count the movie's header gives (a report of another count is
// not of this movie).
std::optional<PageReport> parsePageReport(QStringView line, QStringView token, int total);
