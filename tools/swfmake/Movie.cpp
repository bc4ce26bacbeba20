// SPDX-License-Identifier: GPL-3.0-or-later
#include "Movie.h"

#include <QHash>
#include <QSet>

#include <cmath>

namespace swfmake {

namespace {

// Turns a Movie into the bytes of an SWF file. writeMovie first has validate reject inconsistent
// input, then writes the file-wide tags, the shape definitions and, frame by frame, the changes to
// what is on stage, and hands the tags to assembleMovie. Positions come from objectMatrix, which
// multiplies an object's own matrix with those of its ancestors; each of these is built from
// values that property works out between keys. Parents are linked by name, so each step up the
// chain is a search through the object list.
const Object* findObject(const Movie& movie, const QString& name)
{
    for (const Object& o : movie.objects)
        if (o.name == name)
            return &o;
    return nullptr;
}

// The value of one property on `frame`: held before the first key and after
// the last, eased in between.
double property(const std::vector<Key>& keys, std::optional<double> Key::*member, double fallback,
                int frame)
{
    // The last key at or before `frame` that sets this property. The loop returns at the first
    // later one, so the keys must be in ascending frame order.
    const Key* before = nullptr;
    double beforeValue = fallback;
    double current = fallback;
    for (const Key& k : keys) {
        // A key that leaves this property unset is passed over for it, so x can run from frame 1
        // to 20 straight across a key on 10 that sets only rot.
        if (!(k.*member))
            continue;
        current = *(k.*member);
        if (k.frame <= frame) {
            before = &k;
            beforeValue = current;
            continue;
        }
        if (!before)
            return current;
        // The later key lies beyond `frame`, so the divisor is at least 1 and t stays below 1.
        // With x=0 on frame 1 and x=100 on frame 13, frame 4 gives t = 3/12 = 0.25: 25 when
        // linear, about 14.6 when smooth.
        const double t = double(frame - before->frame) / double(k.frame - before->frame);
        // The ease is that of the key being left, not the one being approached.
        switch (before->ease) {
        case Ease::Step:
            return beforeValue;
        case Ease::Linear:
            return beforeValue + (current - beforeValue) * t;
        case Ease::Smooth:
            return beforeValue + (current - beforeValue) * (1.0 - std::cos(M_PI * t)) / 2.0;
        }
    }
    // No later key sets the property: hold the last value, or use the fallback if no key set it at
    // all.
    return before ? beforeValue : current;
}

// Properties without keys fall back to no offset, no rotation and a scale of 1. A scale fallback
// of 0 would collapse the object.
Matrix ownMatrix(const Object& o, int frame)
{
    return Matrix::fromParts(
        property(o.keys, &Key::x, 0, frame), property(o.keys, &Key::y, 0, frame),
        property(o.keys, &Key::sx, 1, frame), property(o.keys, &Key::sy, 1, frame),
        property(o.keys, &Key::rot, 0, frame));
}

void validate(const Movie& movie)
{
    if (movie.width <= 0 || movie.height <= 0)
        throw WriteError("the stage needs a width and a height");
    if (movie.frameCount < 1)
        throw WriteError("a movie needs at least one frame");
    if (movie.stopFrame && (*movie.stopFrame < 1 || *movie.stopFrame > movie.frameCount))
        throw WriteError("the stop frame lies outside the movie");
    QSet<QString> shapeNames;
    for (const NamedShape& s : movie.shapes) {
        if (shapeNames.contains(s.name))
            throw WriteError("shape '" + s.name.toStdString() + "' defined twice");
        shapeNames.insert(s.name);
    }
    QSet<QString> names;
    // Only shaped objects claim a depth, as groups are never placed themselves.
    QSet<int> depths;
    for (const Object& o : movie.objects) {
        if (names.contains(o.name))
            throw WriteError("object '" + o.name.toStdString() + "' defined twice");
        names.insert(o.name);
        if (!o.shape.isEmpty()) {
            if (!shapeNames.contains(o.shape))
                throw WriteError("object '" + o.name.toStdString() + "' uses unknown shape '" +
                                 o.shape.toStdString() + "'");
            // The depth is written as 16 bits, so a larger one would be cut down to some other
            // depth.
            if (o.depth < 1 || o.depth > 0xffff)
                throw WriteError("object '" + o.name.toStdString() +
                                 "' needs a depth of 1 to 65535");
            if (depths.contains(o.depth))
                throw WriteError("depth " + std::to_string(o.depth) + " used twice");
            depths.insert(o.depth);
        }
        if (o.firstFrame < 1 || o.lastFrame < o.firstFrame)
            throw WriteError("object '" + o.name.toStdString() + "' has an empty frame range");
    }
    // This needs its own pass over the finished list only for parents; a child may be listed
    // before its parent.
    for (const Object& o : movie.objects) {
        const Object* p = &o;
        for (std::size_t hops = 0; !p->parent.isEmpty(); ++hops) {
            const Object* next = findObject(movie, p->parent);
            if (!next)
                throw WriteError("object '" + p->name.toStdString() + "' has unknown parent '" +
                                 p->parent.toStdString() + "'");
            // A chain without a cycle has fewer hops than there are objects, so exceeding that
            // count proves a loop. Two objects naming each other are caught when hops reaches 3.
            if (hops > movie.objects.size())
                throw WriteError("object '" + o.name.toStdString() + "' is its own ancestor");
            p = next;
        }
    }
}

} // namespace

Shape rectangle(double width, double height, Rgba fill)
{
    Shape shape;
    shape.fill = fill;
    shape.path = {{PathCommand::Move, 0, 0, 0, 0},
                  {PathCommand::Line, 0, 0, width, 0},
                  {PathCommand::Line, 0, 0, width, height},
                  {PathCommand::Line, 0, 0, 0, height}};
    return shape;
}

Object slide(const QString& shape, int depth, double toX, int lastFrame)
{
    Object o;
    o.name = o.shape = shape;
    o.depth = depth;
    Key first;
    first.x = 0;
    first.y = 0;
    first.ease = Ease::Linear;
    // The copy carries over y = 0 and the linear ease; `first` keeps the default frame of 1.
    Key last = first;
    last.frame = lastFrame;
    last.x = toX;
    o.keys = {first, last};
    return o;
}

Matrix objectMatrix(const Movie& movie, const Object& object, int frame)
{
    Matrix m = ownMatrix(object, frame);
    std::size_t hops = 0;
    // Callers may pass a movie that validate has not seen, so the hop limit ends a parent cycle
    // here and an unknown parent just ends the walk.
    for (const Object* p = &object; !p->parent.isEmpty() && hops <= movie.objects.size(); ++hops) {
        p = findObject(movie, p->parent);
        if (!p)
            break;
        // Ancestors go on the left, giving grandparent * parent * own, all sampled on the same
        // frame. Their frame ranges play no part, so a group's range does not hide its children.
        m = ownMatrix(*p, frame) * m;
    }
    return m;
}

QByteArray writeMovie(const Movie& movie)
{
    validate(movie);

    QByteArray tags;
    BitWriter attrs;
    // No network access; ActionScript 1/2 unless the movie says 3.
    attrs.writeU32(movie.actionScript3 ? 0x08 : 0);
    tags += tag(TagFileAttributes, attrs.bytes());
    if (movie.background) {
        BitWriter bg;
        bg.writeU8(movie.background->r);
        bg.writeU8(movie.background->g);
        bg.writeU8(movie.background->b);
        tags += tag(TagSetBackgroundColor, bg.bytes());
    }

    // Ids start at 1 and follow the order of the shapes; the placement tags below look them up by
    // name.
    QHash<QString, std::uint16_t> shapeIds;
    std::uint16_t nextId = 1;
    for (const NamedShape& s : movie.shapes) {
        shapeIds.insert(s.name, nextId);
        tags += tag(TagDefineShape3, encodeShape(nextId, s.shape));
        ++nextId;
    }

    // What the player is showing for one object after the tags written so far. It decides between
    // placing, moving, removing and writing nothing.
    struct Placed
    {
        bool onStage = false;
        QByteArray matrix;
    };
    std::vector<Placed> placed(movie.objects.size());
    for (int frame = 1; frame <= movie.frameCount; ++frame) {
        for (std::size_t i = 0; i < movie.objects.size(); ++i) {
            const Object& o = movie.objects[i];
            if (o.shape.isEmpty())
                continue;
            Placed& state = placed[i];
            const bool visible = frame >= o.firstFrame && frame <= o.lastFrame;
            if (!visible) {
                // Removal is written once, on the first frame past the range: with frames 2-4 the
                // object is placed on 2 and removed on 5.
                if (state.onStage) {
                    BitWriter rm;
                    rm.writeU16(static_cast<std::uint16_t>(o.depth));
                    tags += tag(TagRemoveObject2, rm.bytes());
                    state = Placed{};
                }
                continue;
            }
            const QByteArray matrix = encodeMatrix(objectMatrix(movie, o, frame));
            // Comparing encoded bytes means an object at rest, or one whose change vanishes in the
            // encoding, adds no tag.
            if (state.onStage && matrix == state.matrix)
                continue;
            BitWriter po;
            // Flags: matrix, plus character on first placement or move after.
            po.writeU8(state.onStage ? 0x05 : 0x06);
            po.writeU16(static_cast<std::uint16_t>(o.depth));
            // The character id belongs between depth and matrix, and is present only with flags
            // 0x06.
            if (!state.onStage)
                po.writeU16(shapeIds.value(o.shape));
            po.writeBytes(matrix);
            tags += tag(TagPlaceObject2, po.bytes());
            state.onStage = true;
            state.matrix = matrix;
        }
        if (movie.stopFrame && *movie.stopFrame == frame) {
            // ActionStop, then the end of the action list.
            tags += tag(TagDoAction, QByteArray("\x07\x00", 2));
        }
        // One ShowFrame closes each frame, even an unchanged one, so their number matches the
        // frame count given to assembleMovie.
        tags += tag(TagShowFrame, {});
    }
    tags += tag(TagEnd, {});
    return assembleMovie(movie.version, movie.width, movie.height, movie.frameRate,
                         movie.frameCount, tags, movie.compress);
}

} // namespace swfmake
