// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// What the player needs to know of a movie before it plays it: its stage,
// rate and count, and which ActionScript it runs.
struct MovieSummary
{
    int version = 0;
    std::int32_t widthTwips = 0;
    std::int32_t heightTwips = 0;
    double frameRate = 0; // the header's 8.8 value, exact
    int frameCount = 0;
    bool actionScript3 = false;              // FileAttributes says so
    std::optional<std::uint32_t> background; // 0xRRGGBB from SetBackgroundColor

    double widthPx() const { return widthTwips / 20.0; }
    double heightPx() const { return heightTwips / 20.0; }
};

// Reads the header and the tags of the first frame from the start of a
// movie file (`head`, plain or "CWS"; the rest of the file is not needed).
// Nothing for bytes that are not a movie, a cut-short header, an empty
// stage or no frames. A body cut short inside the first frame still gives
// the header's values.
std::optional<MovieSummary> summarizeMovie(const QByteArray& head);

// The same from the file at `path`; nothing when it cannot be read.
std::optional<MovieSummary> readMovieSummary(const QString& path);
