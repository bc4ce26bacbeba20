// SPDX-License-Identifier: GPL-3.0-or-later
#include "MovieDescription.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace swfmake {

// Reads the text description of a movie, line by line, into a Movie. Parser::parse strips
// comments, splits each line into words and, depending on the open block, treats them as a
// top-level statement, a path command or a key; the small helpers convert and check single words.
// Errors found in the text go through fail, which throws a DescriptionError carrying the current
// line number. Path commands share a pen position that lasts from line to line within a shape.
// Links between objects, such as shape names, parents and depths, are not checked here but in
// writeMovie.
DescriptionError::DescriptionError(int line, const QString& message)
    : std::runtime_error(QStringLiteral("line %1: %2").arg(line).arg(message).toStdString()),
      m_line(line)
{
}

namespace {

// Holds the state of one pass over a text. parseMovieDescription makes a new one for each call, so
// nothing carries over between descriptions.
class Parser
{
public:
    Movie parse(const QString& text);

private:
    // As this never returns, callers can go straight on to use the value they have just checked.
    [[noreturn]] void fail(const QString& message) const
    {
        throw DescriptionError(m_line, message);
    }
    double number(const QString& word) const;
    int integer(const QString& word) const;
    Rgba colour(const QString& word) const;
    // NAME=VALUE words after the first `skip` words.
    QHash<QString, QString> attributes(const QStringList& words, qsizetype skip,
                                       const QStringList& allowed) const;
    void expectArgs(const QStringList& words, qsizetype count) const;
    void shapeCommand(const QStringList& words, Shape& shape);
    Key key(int frame, const QHash<QString, QString>& attrs) const;
    void arc(Shape& shape, double cx, double cy, double rx, double ry, double from, double to);

    // The 1-based number of the line being read. It is parse's loop counter and is what fail
    // reports, so it has to be right before any helper runs.
    int m_line = 0;
    // The end of the path so far, meaningful only while m_hasPen is true. arc compares it with its
    // own starting point to decide whether a joining line is needed.
    double m_penX = 0, m_penY = 0;
    bool m_hasPen = false;
};

double Parser::number(const QString& word) const
{
    bool ok = false;
    const double v = word.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        fail(QStringLiteral("'%1' is not a number").arg(word));
    return v;
}

int Parser::integer(const QString& word) const
{
    bool ok = false;
    const int v = word.toInt(&ok);
    if (!ok)
        fail(QStringLiteral("'%1' is not a whole number").arg(word));
    return v;
}

Rgba Parser::colour(const QString& word) const
{
    static const QRegularExpression re(QStringLiteral("^#([0-9a-fA-F]{6})([0-9a-fA-F]{2})?$"));
    const auto m = re.match(word);
    if (!m.hasMatch())
        fail(QStringLiteral("'%1' is not a colour (#rrggbb or #rrggbbaa)").arg(word));
    // The pattern has already guaranteed six hex digits, so the conversion needs no check. The
    // casts keep the low eight bits: #ff8000 gives r = 0xff, g = 0x80 from 0xff80, and b = 0x00.
    const uint rgb = m.captured(1).toUInt(nullptr, 16);
    Rgba c;
    c.r = static_cast<std::uint8_t>(rgb >> 16);
    c.g = static_cast<std::uint8_t>(rgb >> 8);
    c.b = static_cast<std::uint8_t>(rgb);
    // The alpha group is empty for the six-digit form, which then counts as opaque.
    c.a = m.capturedLength(2) ? static_cast<std::uint8_t>(m.captured(2).toUInt(nullptr, 16)) : 255;
    return c;
}

QHash<QString, QString> Parser::attributes(const QStringList& words, qsizetype skip,
                                           const QStringList& allowed) const
{
    QHash<QString, QString> result;
    for (qsizetype i = skip; i < words.size(); ++i) {
        const qsizetype eq = words[i].indexOf(QLatin1Char('='));
        // Rejects both a word without '=' and one with nothing before it. Only the first '='
        // divides the word, and the value may be empty; it is up to the caller to check that.
        if (eq <= 0)
            fail(QStringLiteral("expected NAME=VALUE, found '%1'").arg(words[i]));
        const QString name = words[i].left(eq);
        if (!allowed.contains(name))
            fail(QStringLiteral("unknown attribute '%1'").arg(name));
        if (result.contains(name))
            fail(QStringLiteral("attribute '%1' given twice").arg(name));
        result.insert(name, words[i].mid(eq + 1));
    }
    return result;
}

void Parser::expectArgs(const QStringList& words, qsizetype count) const
{
    // The command itself is words[0], hence the extra one. shapeCommand relies on this check
    // before it indexes its numbers.
    if (words.size() != count + 1)
        fail(QStringLiteral("'%1' takes %2 numbers").arg(words[0]).arg(count));
}

// Appends an elliptical arc around (cx, cy), with angles in degrees. An end angle below the start
// makes the step negative, so the arc runs the other way round.
void Parser::arc(Shape& shape, double cx, double cy, double rx, double ry, double from, double to)
{
    const double a0 = from * M_PI / 180.0, a1 = to * M_PI / 180.0;
    const double sx = cx + rx * std::cos(a0), sy = cy + ry * std::sin(a0);
    // Without a pen the arc opens its own outline. Otherwise a line joins the pen to the arc's
    // start, unless they already coincide; the tolerance absorbs rounding in the sine and cosine.
    if (!m_hasPen)
        shape.path.push_back({PathCommand::Move, 0, 0, sx, sy});
    else if (std::hypot(m_penX - sx, m_penY - sy) > 1e-9)
        shape.path.push_back({PathCommand::Line, 0, 0, sx, sy});
    // One quadratic per 45 degrees or less stays within a fraction of a
    // pixel of the true ellipse at these sizes.
    const int segments = std::max(1, static_cast<int>(std::ceil(std::abs(to - from) / 45.0)));
    const double step = (a1 - a0) / segments;
    // The control point sits at the middle angle, pushed out to where the tangents at both ends of
    // the segment meet, so neighbouring curves join without a corner. For a 45 degree segment the
    // factor is 1 / cos(22.5°), about 1.082.
    const double reach = 1.0 / std::cos(step / 2.0);
    for (int i = 0; i < segments; ++i) {
        const double mid = a0 + step * (i + 0.5), end = a0 + step * (i + 1);
        shape.path.push_back({PathCommand::Curve, cx + rx * reach * std::cos(mid),
                              cy + ry * reach * std::sin(mid), cx + rx * std::cos(end),
                              cy + ry * std::sin(end)});
    }
    m_penX = shape.path.back().x;
    m_penY = shape.path.back().y;
    m_hasPen = true;
}

void Parser::shapeCommand(const QStringList& words, Shape& shape)
{
    const QString& cmd = words[0];
    // The numbers are converted before the command is looked at, so a malformed number is reported
    // ahead of a wrong count or an unknown command.
    QList<double> n;
    for (qsizetype i = 1; i < words.size(); ++i)
        n.append(number(words[i]));
    // Adds one path step and moves the pen to its end. Everything but a move needs a pen to start
    // from, which an earlier arc or circle also provides.
    auto point = [&](PathCommand::Kind kind, double cx, double cy, double x, double y) {
        if (kind != PathCommand::Move && !m_hasPen)
            fail(QStringLiteral("'%1' needs a 'move' first").arg(cmd));
        shape.path.push_back({kind, cx, cy, x, y});
        m_penX = x;
        m_penY = y;
        m_hasPen = true;
    };
    if (cmd == QLatin1String("move")) {
        expectArgs(words, 2);
        point(PathCommand::Move, 0, 0, n[0], n[1]);
    } else if (cmd == QLatin1String("line")) {
        expectArgs(words, 2);
        point(PathCommand::Line, 0, 0, n[0], n[1]);
    } else if (cmd == QLatin1String("curve")) {
        expectArgs(words, 4);
        point(PathCommand::Curve, n[0], n[1], n[2], n[3]);
    } else if (cmd == QLatin1String("close")) {
        expectArgs(words, 0);
        // Searching backwards finds the start of the current outline, not of the first one, when a
        // shape holds several.
        auto start = std::find_if(shape.path.rbegin(), shape.path.rend(),
                                  [](const PathCommand& c) { return c.kind == PathCommand::Move; });
        if (start == shape.path.rend())
            fail(QStringLiteral("'close' needs a 'move' first"));
        point(PathCommand::Line, 0, 0, start->x, start->y);
    } else if (cmd == QLatin1String("arc")) {
        expectArgs(words, 6);
        arc(shape, n[0], n[1], n[2], n[3], n[4], n[5]);
    } else if (cmd == QLatin1String("ellipse") || cmd == QLatin1String("circle")) {
        const bool circle = cmd == QLatin1String("circle");
        expectArgs(words, circle ? 3 : 4);
        // Forgetting the pen makes arc begin with a move, so the ellipse becomes an outline of its
        // own rather than being tied to the previous one by a line.
        m_hasPen = false;
        arc(shape, n[0], n[1], n[2], circle ? n[2] : n[3], 0, 360);
    } else if (cmd == QLatin1String("rect")) {
        expectArgs(words, 4);
        point(PathCommand::Move, 0, 0, n[0], n[1]);
        point(PathCommand::Line, 0, 0, n[0] + n[2], n[1]);
        point(PathCommand::Line, 0, 0, n[0] + n[2], n[1] + n[3]);
        point(PathCommand::Line, 0, 0, n[0], n[1] + n[3]);
        point(PathCommand::Line, 0, 0, n[0], n[1]);
    } else if (cmd == QLatin1String("roundrect")) {
        expectArgs(words, 5);
        const double x = n[0], y = n[1], w = n[2], h = n[3];
        // Limits the radius to half the shorter side so that the corners cannot overlap: a width
        // of 100, a height of 50 and a radius of 40 give min(40, 50, 25) = 25.
        const double r = std::min({n[4], w / 2, h / 2});
        // Starts at the left end of the top edge. The straight edges are not written out: each arc
        // adds the line from the previous corner, and leaves it out where the edge has no length.
        point(PathCommand::Move, 0, 0, x + r, y);
        arc(shape, x + w - r, y + r, r, r, -90, 0);
        arc(shape, x + w - r, y + h - r, r, r, 0, 90);
        arc(shape, x + r, y + h - r, r, r, 90, 180);
        arc(shape, x + r, y + r, r, r, 180, 270);
    } else {
        fail(QStringLiteral("unknown shape command '%1'").arg(cmd));
    }
}

// Builds a key from attributes that have already been checked for names and duplicates. Properties
// that are not given stay unset, which property() in Movie.cpp skips over, rather than becoming
// zero.
Key Parser::key(int frame, const QHash<QString, QString>& attrs) const
{
    Key k;
    k.frame = frame;
    // The hash has no defined order, so with both forms present it would be chance which value
    // won.
    if (attrs.contains(QStringLiteral("s")) &&
        (attrs.contains(QStringLiteral("sx")) || attrs.contains(QStringLiteral("sy"))))
        fail(QStringLiteral("give either s= or sx=/sy="));
    for (auto it = attrs.begin(); it != attrs.end(); ++it) {
        const QString& name = it.key();
        if (name == QLatin1String("ease")) {
            if (it.value() == QLatin1String("smooth"))
                k.ease = Ease::Smooth;
            else if (it.value() == QLatin1String("linear"))
                k.ease = Ease::Linear;
            else if (it.value() == QLatin1String("step"))
                k.ease = Ease::Step;
            else
                fail(QStringLiteral("ease is smooth, linear or step"));
            continue;
        }
        // An 'object' line passes all its attributes here, so shape, depth, parent and frames must
        // be skipped before their values are read as numbers.
        if (name != QLatin1String("x") && name != QLatin1String("y") &&
            name != QLatin1String("sx") && name != QLatin1String("sy") &&
            name != QLatin1String("s") && name != QLatin1String("rot"))
            continue;
        const double v = number(it.value());
        if (name == QLatin1String("x"))
            k.x = v;
        else if (name == QLatin1String("y"))
            k.y = v;
        else if (name == QLatin1String("sx"))
            k.sx = v;
        else if (name == QLatin1String("sy"))
            k.sy = v;
        else if (name == QLatin1String("s"))
            k.sx = k.sy = v;
        else
            k.rot = v;
    }
    return k;
}

Movie Parser::parse(const QString& text)
{
    Movie movie;
    bool haveHeader = false;
    enum class Block
    {
        None,
        Shape,
        Object
    } block = Block::None;
    // The line that opened the current block, kept for the error about a missing 'end'.
    int blockStart = 0;
    // Accepted both on 'object' and on 'key' lines. 'ease' is added for 'key' only, so a key made
    // from the object line keeps the smooth default.
    const QStringList motion = {QStringLiteral("x"),  QStringLiteral("y"), QStringLiteral("sx"),
                                QStringLiteral("sy"), QStringLiteral("s"), QStringLiteral("rot")};

    const QStringList lines = text.split(QLatin1Char('\n'));
    for (m_line = 1; m_line <= lines.size(); ++m_line) {
        QString line = lines[m_line - 1];
        // '#' opens a comment at the start of a line or before a space; a
        // colour's '#' is followed by its digits.
        for (qsizetype at = line.indexOf(QLatin1Char('#')); at >= 0;
             at = line.indexOf(QLatin1Char('#'), at + 1)) {
            if (line.left(at).trimmed().isEmpty() || at + 1 == line.size() ||
                line[at + 1].isSpace()) {
                line.truncate(at);
                break;
            }
        }
        // Splitting on any white space also drops the carriage return of lines that end in CR LF.
        const QStringList words =
            line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        const QString& word = words[0];

        // An open block takes every line until its 'end', so a top-level statement inside one is
        // an error. The block being filled is always the last element of its list.
        if (block == Block::Shape) {
            if (word == QLatin1String("end")) {
                if (movie.shapes.back().shape.path.empty())
                    fail(QStringLiteral("shape '%1' has no path").arg(movie.shapes.back().name));
                block = Block::None;
            } else {
                shapeCommand(words, movie.shapes.back().shape);
            }
            continue;
        }
        if (block == Block::Object) {
            if (word == QLatin1String("end")) {
                auto& keys = movie.objects.back().keys;
                // Keys may be written in any order, but property() depends on ascending frames.
                std::stable_sort(keys.begin(), keys.end(),
                                 [](const Key& a, const Key& b) { return a.frame < b.frame; });
                block = Block::None;
            } else if (word == QLatin1String("key")) {
                if (words.size() < 2)
                    fail(QStringLiteral("'key' needs a frame number"));
                const int frame = integer(words[1]);
                // One frame past the end is allowed, so that motion can head for a value it would
                // reach just after the last frame. In a 24-frame movie a key on 25 is accepted and
                // 26 is not.
                if (frame < 1 || frame > movie.frameCount + 1)
                    fail(QStringLiteral("key frame %1 lies outside 1 to %2")
                             .arg(frame)
                             .arg(movie.frameCount + 1));
                // This includes the key made from the object line: an object given x= there cannot
                // have a 'key 1' as well.
                for (const Key& k : movie.objects.back().keys)
                    if (k.frame == frame)
                        fail(QStringLiteral("two keys on frame %1").arg(frame));
                movie.objects.back().keys.push_back(
                    key(frame, attributes(words, 2, motion + QStringList{QStringLiteral("ease")})));
            } else {
                fail(QStringLiteral("expected 'key' or 'end', found '%1'").arg(word));
            }
            continue;
        }

        if (word == QLatin1String("movie")) {
            if (haveHeader)
                fail(QStringLiteral("'movie' given twice"));
            const auto a = attributes(words, 1,
                                      {QStringLiteral("width"), QStringLiteral("height"),
                                       QStringLiteral("rate"), QStringLiteral("frames"),
                                       QStringLiteral("version")});
            for (const char* required : {"width", "height", "rate", "frames"})
                if (!a.contains(QLatin1String(required)))
                    fail(QStringLiteral("'movie' needs %1=").arg(QLatin1String(required)));
            movie.width = number(a.value(QStringLiteral("width")));
            movie.height = number(a.value(QStringLiteral("height")));
            movie.frameRate = number(a.value(QStringLiteral("rate")));
            movie.frameCount = integer(a.value(QStringLiteral("frames")));
            if (a.contains(QStringLiteral("version")))
                movie.version = integer(a.value(QStringLiteral("version")));
            // Later statements measure stop and key frames against this frame count, which is why
            // 'movie' has to come first.
            if (movie.width <= 0 || movie.height <= 0 || movie.frameCount < 1 ||
                movie.frameCount > 0xffff || movie.frameRate <= 0 || movie.frameRate >= 256)
                fail(QStringLiteral("stage size, rate or frame count out of range"));
            haveHeader = true;
            continue;
        }
        if (!haveHeader)
            fail(QStringLiteral("the description must start with 'movie'"));

        if (word == QLatin1String("background")) {
            expectArgs(words, 1);
            Rgba c = colour(words[1]);
            // The stage background has no transparency, so an alpha given in the description is
            // dropped.
            c.a = 255;
            movie.background = c;
        } else if (word == QLatin1String("compress")) {
            expectArgs(words, 0);
            movie.compress = true;
        } else if (word == QLatin1String("stop")) {
            expectArgs(words, 1);
            movie.stopFrame = integer(words[1]);
            if (*movie.stopFrame < 1 || *movie.stopFrame > movie.frameCount)
                fail(QStringLiteral("stop frame outside the movie"));
        } else if (word == QLatin1String("shape")) {
            if (words.size() < 2)
                fail(QStringLiteral("'shape' needs a name"));
            NamedShape s;
            s.name = words[1];
            const auto a = attributes(words, 2, {QStringLiteral("fill"), QStringLiteral("line")});
            if (a.contains(QStringLiteral("fill")))
                s.shape.fill = colour(a.value(QStringLiteral("fill")));
            if (a.contains(QStringLiteral("line"))) {
                const QStringList parts = a.value(QStringLiteral("line")).split(QLatin1Char(':'));
                if (parts.size() != 2)
                    fail(QStringLiteral("line= is WIDTH:COLOUR"));
                s.shape.lineWidth = number(parts[0]);
                s.shape.lineColor = colour(parts[1]);
            }
            // Such a shape would draw nothing. A line width of zero or less counts as no line.
            if (!s.shape.fill && s.shape.lineWidth <= 0)
                fail(QStringLiteral("shape '%1' has neither fill nor line").arg(s.name));
            movie.shapes.push_back(s);
            // The pen of the previous shape must not carry over, or a 'line' could begin this path
            // without a 'move'.
            m_hasPen = false;
            block = Block::Shape;
            blockStart = m_line;
        } else if (word == QLatin1String("object")) {
            if (words.size() < 2)
                fail(QStringLiteral("'object' needs a name"));
            Object o;
            o.name = words[1];
            const auto a = attributes(
                words, 2,
                motion + QStringList{QStringLiteral("shape"), QStringLiteral("depth"),
                                     QStringLiteral("parent"), QStringLiteral("frames")});
            // A missing attribute yields an empty string, which Object reads as a group here and
            // as the stage for the parent below.
            o.shape = a.value(QStringLiteral("shape"));
            if (a.contains(QStringLiteral("depth")))
                o.depth = integer(a.value(QStringLiteral("depth")));
            o.parent = a.value(QStringLiteral("parent"));
            if (a.contains(QStringLiteral("frames"))) {
                // Exactly two parts are required, so 5-10 passes while a lone 5 or a negative
                // start such as -1-3 fails. Whether the range is empty is checked by writeMovie.
                const QStringList range = a.value(QStringLiteral("frames")).split(QLatin1Char('-'));
                if (range.size() != 2)
                    fail(QStringLiteral("frames= is FIRST-LAST"));
                o.firstFrame = integer(range[0]);
                o.lastFrame = integer(range[1]);
            }
            bool hasMotion = false;
            for (const QString& m : motion)
                hasMotion = hasMotion || a.contains(m);
            // Motion on the object line acts as a key on frame 1. Without any, no key is made and
            // later keys hold back to the start.
            if (hasMotion)
                o.keys.push_back(key(1, a));
            movie.objects.push_back(o);
            block = Block::Object;
            blockStart = m_line;
        } else {
            fail(QStringLiteral("unknown statement '%1'").arg(word));
        }
    }
    if (block != Block::None) {
        // The loop has left the counter one past the last line, so point the error at the line
        // that opened the block.
        m_line = blockStart;
        fail(QStringLiteral("block is not closed with 'end'"));
    }
    // Reached when the text holds nothing but blank lines and comments; any other first statement
    // has already failed above.
    if (!haveHeader) {
        m_line = 1;
        fail(QStringLiteral("the description must start with 'movie'"));
    }
    return movie;
}

} // namespace

Movie parseMovieDescription(const QString& text)
{
    Parser parser;
    return parser.parse(text);
}

} // namespace swfmake
