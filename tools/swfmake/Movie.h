// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SwfWriter.h"

#include <QByteArray>
#include <QString>

#include <climits>
#include <optional>
#include <vector>

namespace swfmake {

// How a property moves from one key to the next.
enum class Ease
{
    Smooth,
    Linear,
    Step
};

// One key of an object's motion; unset properties keep the previous key's.
struct Key
{
    int frame = 1; // 1-based; may lie one frame past the end to close a loop
    std::optional<double> x, y, sx, sy, rot;
    Ease ease = Ease::Smooth;
};

// A placed shape, or a group (no shape) whose motion its children share.
struct Object
{
    QString name;
    QString shape;  // empty: a group
    int depth = 0;  // unique among shaped objects; higher is in front
    QString parent; // empty: the stage
    int firstFrame = 1;
    int lastFrame = INT_MAX;
    std::vector<Key> keys;
};

struct NamedShape
{
    QString name;
    Shape shape;
};

struct Movie
{
    int version = 10;
    double width = 0, height = 0; // pixels
    double frameRate = 24;
    int frameCount = 1;
    std::optional<Rgba> background; // none: transparent in a transparent player
    bool compress = false;
    bool actionScript3 = false;   // FileAttributes says ActionScript 3 (no code is written)
    std::optional<int> stopFrame; // the movie stops itself on this frame
    std::vector<NamedShape> shapes;
    std::vector<Object> objects;
};

// A filled rectangle from the origin, `width` by `height` pixels.
Shape rectangle(double width, double height, Rgba fill);

// The shape named `shape` (the object takes its name) at `depth`, moving at
// an even pace from the origin on frame 1 to (`toX`, 0) on `lastFrame`.
Object slide(const QString& shape, int depth, double toX, int lastFrame);

// The transform of `object` on `frame` (1-based), its parents' included.
Matrix objectMatrix(const Movie& movie, const Object& object, int frame);

// The whole SWF file. Throws WriteError when the movie is inconsistent
// (unknown shape or parent, duplicate depth, parent cycle) or out of range.
QByteArray writeMovie(const Movie& movie);

} // namespace swfmake
