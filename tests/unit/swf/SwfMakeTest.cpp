// SPDX-License-Identifier: GPL-3.0-or-later
// swfmake: the bits it writes, read back by an independent little decoder
// and by the header reader; its description language; the two tools' CLIs.
#include "Movie.h"
#include "MovieDescription.h"
#include "SwfWriter.h"
#include "shared/Swfinf.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>

using namespace swfmake;

namespace {

// Tests the swfmake writer, its description parser and the two command-line tools. Written bytes
// are taken apart again by decoders that rest on BitReader: plainFile undoes compression, tags
// cuts the file into records, and decodeMatrix and shapeAnchors read the packed bodies. BitReader
// keeps one position, counted in bits from the most significant bit of each byte, so fields must
// be read in file order, each width before the values it governs. A read past the end throws,
// which gtest reports as a failed test.
class BitReader
{
public:
    explicit BitReader(const QByteArray& data, qsizetype start = 0) : m_data(data), m_pos(start * 8)
    {
    }
    // Takes bits from the top of each byte down: from 0x78, binary 01111000, u(5) yields 01111 =
    // 15. When more than 32 bits are asked for, the high ones drop out; callers do that to skip
    // fields whose values they ignore.
    std::uint32_t u(int bits)
    {
        std::uint32_t v = 0;
        for (int i = 0; i < bits; ++i, ++m_pos) {
            if (m_pos / 8 >= m_data.size())
                throw std::out_of_range("read past the end");
            v = (v << 1) | ((static_cast<unsigned char>(m_data[m_pos / 8]) >> (7 - m_pos % 8)) & 1);
        }
        return v;
    }
    // Two's complement of the given width: six bits 110110 are 54, at least 32, so the result is
    // 54 - 64 = -10. Width 0 stands for the value 0 and must return early, as the shift below
    // would be by -1. The arithmetic is 64-bit so that 1 shifted by 32 is still in range.
    std::int32_t s(int bits)
    {
        if (bits == 0)
            return 0;
        const std::int64_t v = u(bits);
        return static_cast<std::int32_t>(
            v >= (std::int64_t{1} << (bits - 1)) ? v - (std::int64_t{1} << bits) : v);
    }
    // Rounds up to the next whole byte and stays put when already on one: 13 becomes 16, 16 stays
    // 16.
    void align() { m_pos = (m_pos + 7) / 8 * 8; }
    int u8()
    {
        align();
        return static_cast<int>(u(8));
    }
    int u16()
    {
        const int lo = u8();
        return lo | u8() << 8;
    }
    qsizetype bytePos() const { return (m_pos + 7) / 8; }

private:
    QByteArray m_data;
    qsizetype m_pos;
};

struct Tag
{
    int code;
    QByteArray body;
};

// size is the file length from the header, which includes the 8 bytes before the packed part, so
// the buffer has 8 bytes to spare; len comes back as the real amount and trims them off.
QByteArray inflateAll(const QByteArray& packed, qsizetype size)
{
    QByteArray out(size, '\0');
    uLongf len = static_cast<uLongf>(size);
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &len,
                         reinterpret_cast<const Bytef*>(packed.constData()),
                         static_cast<uLong>(packed.size())),
              Z_OK);
    return out.left(static_cast<qsizetype>(len));
}

// The whole file as an uncompressed one, checking the declared length.
QByteArray plainFile(const QByteArray& file)
{
    BitReader r(file, 4);
    const std::uint32_t length =
        static_cast<std::uint32_t>(r.u16()) | static_cast<std::uint32_t>(r.u16()) << 16;
    // These 8 bytes are never compressed and are copied as they are, so a CWS file keeps its CWS
    // letters in the result.
    QByteArray plain = file.left(8);
    if (file.startsWith("CWS"))
        plain += inflateAll(file.mid(8), length);
    else
        plain += file.mid(8);
    EXPECT_EQ(plain.size(), qsizetype(length)) << "declared length differs from the real one";
    return plain;
}

std::vector<Tag> tags(const QByteArray& file)
{
    const QByteArray plain = plainFile(file);
    // The frame rectangle starts at byte 8: a 5-bit width, then four numbers of that width,
    // skipped here. With width 15 that is 5 + 60 = 65 bits, padded to 9 bytes; rate and frame
    // count add 4, so the first tag starts at byte 21.
    BitReader r(plain, 8);
    const int nbits = static_cast<int>(r.u(5));
    r.u(4 * nbits);
    r.u16();
    r.u16();
    std::vector<Tag> out;
    qsizetype pos = r.bytePos();
    while (pos < plain.size()) {
        BitReader h(plain, pos);
        const int codeAndLength = h.u16();
        // The low 6 bits are the length and the rest the code: 0x0243 is code 9 with 3 bytes.
        // Length 0x3f means that the real length follows in 4 more bytes.
        int length = codeAndLength & 0x3f;
        pos += 2;
        if (length == 0x3f) {
            BitReader l(plain, pos);
            length = l.u16() | l.u16() << 16;
            pos += 4;
        }
        // mid() clips at the end of the data, so a tag that claims too much shows up in the
        // position check after the loop, not here.
        out.push_back({codeAndLength >> 6, plain.mid(pos, length)});
        pos += length;
        if (out.back().code == TagEnd)
            break;
    }
    EXPECT_EQ(pos, plain.size()) << "bytes after the End tag, or a tag runs past the end";
    return out;
}

// Reads in record order: scale pair, rotation pair, translation. The first two are optional behind
// a flag bit, and a missing pair keeps Matrix's defaults. Scale and rotation are 16.16 fixed
// point, hence 65536; translation is in twips, 20 to the pixel.
Matrix decodeMatrix(BitReader& r)
{
    Matrix m;
    if (r.u(1)) {
        const int n = static_cast<int>(r.u(5));
        m.a = r.s(n) / 65536.0;
        m.d = r.s(n) / 65536.0;
    }
    if (r.u(1)) {
        const int n = static_cast<int>(r.u(5));
        m.b = r.s(n) / 65536.0;
        m.c = r.s(n) / 65536.0;
    }
    const int n = static_cast<int>(r.u(5));
    m.tx = r.s(n) / 20.0;
    m.ty = r.s(n) / 20.0;
    return m;
}

void expectNear(const Matrix& got, const Matrix& want)
{
    EXPECT_NEAR(got.a, want.a, 1e-4);
    EXPECT_NEAR(got.b, want.b, 1e-4);
    EXPECT_NEAR(got.c, want.c, 1e-4);
    EXPECT_NEAR(got.d, want.d, 1e-4);
    // Rounding to a twip loses at most half of one, 0.025 pixel; the limit lies just above that.
    EXPECT_NEAR(got.tx, want.tx, 0.026);
    EXPECT_NEAR(got.ty, want.ty, 0.026);
}

TEST(SwfBits, FieldWidthsAtTheirBoundaries)
{
    struct Row
    {
        std::int64_t value;
        int signedBits;
    };
    // A sign bit comes on top of the magnitude: 127 takes 7 + 1 = 8 bits and 128 takes 9, yet -128
    // still fits in 8. Zero needs no bits at all.
    for (const Row& r : {Row{0, 0}, Row{-1, 1}, Row{1, 2}, Row{127, 8}, Row{-128, 8}, Row{128, 9},
                         Row{-129, 9}, Row{(1LL << 30) - 1, 31}, Row{-(1LL << 30), 31}})
        EXPECT_EQ(signedBitsFor(r.value), r.signedBits) << r.value;
    EXPECT_EQ(unsignedBitsFor(0), 0);
    EXPECT_EQ(unsignedBitsFor(31), 5);
    EXPECT_EQ(unsignedBitsFor(32), 6);
}

TEST(SwfBits, RectangleOfThe550x400ExampleHasItsWellKnownBytes)
{
    // Sizes are in twips: 550 x 20 = 11000 and 400 x 20 = 8000. The last argument sets the field
    // width; 11000 lies between 8192 and 16384, so it needs 14 bits and a sign, just the 15 given.
    EXPECT_EQ(encodeRect(0, 11000, 0, 8000, 15).toHex(),
              QByteArray("780005 5f00000f a000").replace(' ', ""));
    // The smallest width that fits: 20 twips needs 6 signed bits.
    EXPECT_EQ(encodeRect(0, 20, 0, 20).toHex(), QByteArray("300a00a0"));
    EXPECT_THROW(encodeRect(0, 300, 0, 300, 8), WriteError) << "300 does not fit in 8 signed bits";
}

TEST(SwfBits, MatricesDecodeToWhatWasAsked)
{
    // The quarter turn matters because its scale pair is zero and still has to be written: left
    // out, it would read back as 1.
    const std::vector<Matrix> cases = {
        Matrix{},
        Matrix::fromParts(-12.35, 400.5, 1, 1, 0),
        Matrix::fromParts(80, 165, 0.985, 1.035, 0),
        Matrix::fromParts(3, -4, 1, 1, 90),
        Matrix::fromParts(400, 300, 2.5, 0.1, -33),
        Matrix::fromParts(0, 0, -1, 1, 180),
    };
    for (const Matrix& m : cases) {
        const QByteArray bytes = encodeMatrix(m);
        BitReader r(bytes);
        expectNear(decodeMatrix(r), m);
        EXPECT_EQ(r.bytePos(), bytes.size());
    }
    // The identity needs neither scale nor rotation: three zero flags/widths.
    EXPECT_EQ(encodeMatrix(Matrix{}).toHex(), QByteArray("00"));
}

// Points of every edge a DefineShape3 body draws, in twips, from its records.
std::vector<QPoint> shapeAnchors(const QByteArray& body, int* fillStyles, int* lineStyles,
                                 bool* closed)
{
    BitReader r(body);
    r.u16(); // id
    const int nbits = static_cast<int>(r.u(5));
    r.u(4 * nbits);
    *fillStyles = r.u8();
    for (int i = 0; i < *fillStyles; ++i) {
        EXPECT_EQ(r.u8(), 0) << "solid fill";
        r.u8(), r.u8(), r.u8(), r.u8();
    }
    *lineStyles = r.u8();
    for (int i = 0; i < *lineStyles; ++i)
        r.u16(), r.u8(), r.u8(), r.u8(), r.u8();
    // Style entries are whole bytes, the records after them are packed bits; the two 4-bit widths
    // tell how wide the style indexes are in those records.
    r.align();
    const int fillBits = static_cast<int>(r.u(4)), lineBits = static_cast<int>(r.u(4));
    std::vector<QPoint> pts;
    QPoint pen, start;
    *closed = true;
    for (;;) {
        // A 0 bit starts a style change with five flags, and five zero flags end the shape. After
        // a 1 bit comes an edge, whose next bit tells straight from curved.
        if (r.u(1) == 0) {
            const std::uint32_t flags = r.u(5);
            if (flags == 0)
                break;
            if (flags & 1) {
                // A move starts a new sub-path, so the one before it must be back at its start. On
                // the very first move both points are still (0, 0) and the check passes.
                if (pen != start)
                    *closed = false;
                const int n = static_cast<int>(r.u(5));
                const int x = r.s(n);
                pen = start = QPoint(x, r.s(n));
                pts.push_back(pen);
            }
            if (flags & 2)
                r.u(fillBits);
            if (flags & 4) {
                EXPECT_EQ(r.u(fillBits), 1u);
            }
            if (flags & 8) {
                EXPECT_EQ(r.u(lineBits), 1u);
            }
        } else if (r.u(1) == 1) {
            // The width is stored less 2, so a delta has at most 15 + 2 = 17 bits.
            const int n = static_cast<int>(r.u(4)) + 2;
            int dx = 0, dy = 0;
            if (r.u(1)) {
                dx = r.s(n);
                dy = r.s(n);
            } else {
                if (r.u(1))
                    dy = r.s(n);
                else
                    dx = r.s(n);
            }
            pen += QPoint(dx, dy);
            pts.push_back(pen);
        } else {
            const int n = static_cast<int>(r.u(4)) + 2;
            const int cx = r.s(n), cy = r.s(n), ax = r.s(n), ay = r.s(n);
            // The control point is relative to the pen and the anchor to the control point, so the
            // pen moves by the sum.
            pen += QPoint(cx + ax, cy + ay);
            pts.push_back(pen);
        }
    }
    if (pen != start)
        *closed = false;
    return pts;
}

TEST(SwfShapes, EdgesLandOnTheRoundedPointsAndFillsClose)
{
    Shape s;
    s.fill = Rgba{10, 20, 30, 128};
    s.lineWidth = 3;
    s.path = {{PathCommand::Move, 0, 0, 0.02, 0.02},   // rounds to (0, 0)
              {PathCommand::Line, 0, 0, 100.01, 0},    // straight
              {PathCommand::Curve, 150, 50, 100, 100}, // curved
              {PathCommand::Line, 0, 0, -0.3, 100},    // left open: closed for the fill
              {PathCommand::Move, 0, 0, 40, 40},       // a second sub-path
              {PathCommand::Line, 0, 0, 60, 40},       {PathCommand::Line, 0, 0, 50, 60}};
    int fills = 0, lines = 0;
    bool closed = false;
    const auto pts = shapeAnchors(encodeShape(7, s), &fills, &lines, &closed);
    EXPECT_EQ(fills, 1);
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(closed);
    // In twips: 100.01 x 20 = 2000.2 gives 2000 and -0.3 x 20 gives -6. The second (0, 0) and the
    // second (800, 800) are closing edges, absent from the path above. Deltas must be taken
    // between rounded points, otherwise rounding errors would add up along the path.
    const std::vector<QPoint> want = {{0, 0},     {2000, 0},   {2000, 2000}, {-6, 2000}, {0, 0},
                                      {800, 800}, {1200, 800}, {1000, 1200}, {800, 800}};
    EXPECT_EQ(pts, want);

    Shape outline;
    outline.lineWidth = 2;
    outline.path = {{PathCommand::Move, 0, 0, 0, 0}, {PathCommand::Line, 0, 0, 10, 0}};
    const auto open = shapeAnchors(encodeShape(8, outline), &fills, &lines, &closed);
    EXPECT_EQ(fills, 0);
    EXPECT_FALSE(closed) << "an outline alone is not closed behind the user's back";

    // 4000 pixels are 80000 twips, while a signed 17-bit delta ends at 65535; the writer must
    // refuse, not wrap.
    Shape tooLong;
    tooLong.fill = Rgba{};
    tooLong.path = {{PathCommand::Move, 0, 0, 0, 0}, {PathCommand::Line, 0, 0, 4000, 0}};
    EXPECT_THROW(encodeShape(9, tooLong), WriteError);
}

// The object still spans the whole movie, its last frame left open as INT_MAX. The object mover
// lives on frames 2 and 3 with a key on each, so a placement, a move and a removal occur within
// four frames.
Movie twoObjectMovie()
{
    Movie m;
    m.width = 100;
    m.height = 50;
    m.frameRate = 12.5;
    m.frameCount = 4;
    Shape dot;
    dot.fill = Rgba{255, 0, 0, 255};
    dot.path = {{PathCommand::Move, 0, 0, -5, -5},
                {PathCommand::Line, 0, 0, 5, -5},
                {PathCommand::Line, 0, 0, 5, 5}};
    m.shapes = {{QStringLiteral("dot"), dot}};
    Object still{QStringLiteral("still"), QStringLiteral("dot"), 1, {}, 1, INT_MAX, {}};
    still.keys = {Key{1, 10, 10, {}, {}, {}, Ease::Smooth}};
    Object mover{QStringLiteral("mover"), QStringLiteral("dot"), 2, {}, 2, 3, {}};
    mover.keys = {Key{2, 0, 0, {}, {}, {}, Ease::Linear}, Key{3, 50, 0, {}, {}, {}, Ease::Linear}};
    m.objects = {still, mover};
    return m;
}

TEST(SwfMovie, TimelineHoldsPlacementsMovesRemovalsAndTheStop)
{
    for (bool compress : {false, true}) {
        Movie m = twoObjectMovie();
        m.compress = compress;
        m.stopFrame = 3;
        m.background = Rgba{1, 2, 3, 255};
        const QByteArray file = writeMovie(m);
        EXPECT_TRUE(file.startsWith(compress ? "CWS" : "FWS"));

        const auto t = tags(file);
        ASSERT_GE(t.size(), 3u);
        EXPECT_EQ(t.front().code, TagFileAttributes) << "must come first";
        EXPECT_EQ(t.back().code, TagEnd);
        // Per frame: what was placed, moved, removed, and whether it stops.
        QStringList frames;
        QString frame;
        for (const Tag& tag : t) {
            switch (tag.code) {
            case TagSetBackgroundColor:
                EXPECT_EQ(tag.body.toHex(), QByteArray("010203"));
                frame += QStringLiteral("bg ");
                break;
            case TagPlaceObject2: {
                BitReader r(tag.body);
                const int flags = r.u8();
                const int depth = r.u16();
                // Flag value 2 means the tag names a character, so a new object is put there;
                // without it the tag changes the one already at that depth.
                frame += QStringLiteral("%1%2 ").arg(flags & 2 ? "place" : "move").arg(depth);
                break;
            }
            case TagRemoveObject2:
                frame += QStringLiteral("remove%1 ").arg(BitReader(tag.body).u16());
                break;
            case TagDoAction:
                EXPECT_EQ(tag.body.toHex(), QByteArray("0700"));
                frame += QStringLiteral("stop ");
                break;
            case TagShowFrame:
                frames << frame.trimmed();
                frame.clear();
                break;
            }
        }
        // The last frame of mover is 3, so its removal shows up in frame 4.
        EXPECT_EQ(frames, (QStringList{QStringLiteral("bg place1"), QStringLiteral("place2"),
                                       QStringLiteral("move2 stop"), QStringLiteral("remove2")}));

        QBuffer buf;
        buf.setData(file);
        buf.open(QIODevice::ReadOnly);
        const TSwfInfo info = readSwfInfo(buf, QStringLiteral("memory"));
        EXPECT_EQ(info.Status, compress ? 2 : 1);
        EXPECT_EQ(info.Width, 100);
        EXPECT_EQ(info.Height, 50);
        EXPECT_EQ(info.FrameRate, 12);
        EXPECT_EQ(info.FrameCount, 4);
        // The header states the unpacked length, also in a compressed file.
        EXPECT_EQ(info.FileLength, plainFile(file).size());
    }
}

TEST(SwfMovie, MotionEasesBetweenKeysAndFollowsParents)
{
    Movie m;
    m.width = m.height = 10;
    m.frameCount = 20;
    Object parent{QStringLiteral("p"), {}, 0, {}, 1, INT_MAX, {}};
    parent.keys = {Key{1, 100, 100, {}, {}, 90, Ease::Smooth}};
    Object child{QStringLiteral("c"), {}, 0, QStringLiteral("p"), 1, INT_MAX, {}};
    child.keys = {Key{5, 0, 0, {}, {}, {}, Ease::Smooth}, Key{9, 10, {}, {}, {}, {}, Ease::Linear},
                  Key{13, 30, {}, {}, {}, {}, Ease::Step},
                  Key{17, 0, {}, {}, {}, {}, Ease::Smooth}};
    m.objects = {parent, child};
    struct Row
    {
        int frame;
        double x; // the child's own x
    };
    // The easing of a key governs the stretch that starts there. Frame 7 is halfway from 0 to 10
    // and smooth, giving 5; frame 6 is a quarter in, giving about 1.46; frame 11 is halfway from
    // 10 to 30 and linear, giving 20; Step holds 30 until frame 17. Before the first key and after
    // the last, the nearest key holds.
    for (const Row& r : {Row{1, 0}, Row{5, 0}, Row{7, 5}, Row{6, 10 * (1 - std::cos(M_PI / 4)) / 2},
                         Row{11, 20}, Row{13, 30}, Row{15, 30}, Row{17, 0}, Row{20, 0}}) {
        const Matrix own = objectMatrix(m, m.objects[1], r.frame);
        // The parent turns a quarter clockwise and sits at (100, 100): the
        // child's x becomes a downward offset.
        EXPECT_NEAR(own.tx, 100, 1e-9) << "frame " << r.frame;
        EXPECT_NEAR(own.ty, 100 + r.x, 1e-9) << "frame " << r.frame;
    }
}

struct BadDescription
{
    const char* text;
    int line;
    const char* says;
};

TEST(SwfDescription, MistakesAreReportedWithTheirLine)
{
    // Attributes on the object line form a key at its first frame, hence the clash in the row
    // about two keys. A block without its end is reported at the line that opens it, not at the
    // end of the text.
    const std::vector<BadDescription> rows = {
        {"shape a fill=#ffffff\n", 1, "must start with 'movie'"},
        {"", 1, "must start with 'movie'"},
        {"movie width=10 height=10 rate=24\n", 1, "frames="},
        {"movie width=10 height=10 rate=24 frames=0\n", 1, "out of range"},
        {"movie width=10 height=10 rate=24 frames=2\nstop 3\n", 2, "stop frame"},
        {"movie width=10 height=10 rate=24 frames=2\nshape a fill=red\nend\n", 2, "colour"},
        {"movie width=10 height=10 rate=24 frames=2\nshape a\n", 2, "neither fill nor line"},
        {"movie width=10 height=10 rate=24 frames=2\nshape a fill=#ff0000\n  line 1 1\nend\n", 3,
         "needs a 'move'"},
        {"movie width=10 height=10 rate=24 frames=2\nshape a fill=#ff0000\n  circle 1 1\nend\n", 3,
         "takes 3 numbers"},
        {"movie width=10 height=10 rate=24 frames=2\nshape a fill=#ff0000\n  circle 1 x 2\nend\n",
         3, "not a number"},
        {"movie width=10 height=10 rate=24 frames=2\nshape a fill=#ff0000\n  circle 1 1 1\n", 2,
         "not closed"},
        {"movie width=10 height=10 rate=24 frames=2\nobject o\n  key 4 x=1\nend\n", 3,
         "outside 1 to 3"},
        {"movie width=10 height=10 rate=24 frames=2\nobject o x=1\n  key 1 y=1\nend\n", 3,
         "two keys"},
        {"movie width=10 height=10 rate=24 frames=2\nobject o size=3\nend\n", 2,
         "unknown attribute"},
        {"movie width=10 height=10 rate=24 frames=2\nobject o\n  key 2 x=1 ease=bouncy\nend\n", 3,
         "ease"},
        {"movie width=10 height=10 rate=24 frames=2 # ok\nbogus\n", 2, "unknown statement"},
    };
    for (const BadDescription& row : rows) {
        try {
            parseMovieDescription(QString::fromUtf8(row.text));
            ADD_FAILURE() << "accepted: " << row.text;
        } catch (const DescriptionError& e) {
            EXPECT_EQ(e.line(), row.line) << row.text;
            EXPECT_NE(std::string(e.what()).find(row.says), std::string::npos)
                << e.what() << " -- for: " << row.text;
        }
    }
}

TEST(SwfDescription, WriterRejectsInconsistentObjects)
{
    const char* header = "movie width=10 height=10 rate=24 frames=2\n"
                         "shape a fill=#ff0000\n  circle 0 0 3\nend\n";
    const std::vector<std::pair<const char*, const char*>> rows = {
        {"object o shape=b depth=1\nend\n", "unknown shape"},
        {"object o shape=a depth=1\nend\nobject p shape=a depth=1\nend\n", "depth 1 used twice"},
        {"object o shape=a\nend\n", "needs a depth"},
        {"object o parent=q\nend\n", "unknown parent"},
        {"object o parent=p\nend\nobject p parent=o\nend\n", "own ancestor"},
    };
    for (const auto& [body, says] : rows) {
        // Each body is well-formed as text, and its mistake surfaces in writeMovie. A parse error
        // here would fail the test by itself, being outside the try.
        const Movie m = parseMovieDescription(QString::fromUtf8(header) + QString::fromUtf8(body));
        try {
            writeMovie(m);
            ADD_FAILURE() << "written: " << body;
        } catch (const WriteError& e) {
            EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
        }
    }
}

TEST(SwfDescription, ColoursCommentsAndShorthands)
{
    const Movie m = parseMovieDescription(QStringLiteral(
        "# a comment line\n"
        "movie width=20.5 height=10 rate=12.5 frames=3 version=8   # trailing comment\n"
        "background #102030\n"
        "compress\n"
        "stop 2\n"
        "shape a fill=#ff000080 line=1.5:#00ff00\n"
        "  rect 0 0 4 4\n"
        "end\n"
        "object o shape=a depth=3 frames=2-3 x=1 y=2 s=0.5 rot=45\n"
        "  key 3 sx=2 ease=linear\n"
        "end\n"));
    EXPECT_EQ(m.width, 20.5);
    EXPECT_EQ(m.frameRate, 12.5);
    EXPECT_EQ(m.version, 8);
    ASSERT_TRUE(m.background);
    // Six digits give full opacity, 255; an eight-digit colour, as in the shape's fill, ends in
    // its alpha.
    EXPECT_EQ(*m.background, (Rgba{0x10, 0x20, 0x30, 255}));
    EXPECT_TRUE(m.compress);
    EXPECT_EQ(m.stopFrame, 2);
    ASSERT_EQ(m.shapes.size(), 1u);
    EXPECT_EQ(*m.shapes[0].shape.fill, (Rgba{255, 0, 0, 0x80}));
    EXPECT_EQ(m.shapes[0].shape.lineWidth, 1.5);
    EXPECT_EQ(m.shapes[0].shape.path.size(), 5u);
    ASSERT_EQ(m.objects.size(), 1u);
    const Object& o = m.objects[0];
    EXPECT_EQ(o.firstFrame, 2);
    EXPECT_EQ(o.lastFrame, 3);
    // The object line's x, y, s and rot make the first key, the key line the second.
    ASSERT_EQ(o.keys.size(), 2u);
    EXPECT_EQ(o.keys[0].sx, 0.5);
    EXPECT_EQ(o.keys[0].sy, 0.5);
    EXPECT_EQ(o.keys[0].rot, 45);
    EXPECT_EQ(o.keys[1].ease, Ease::Linear);
}

// Every shipped description makes a movie whose header says what it claims.
TEST(SwfDescription, ShippedDescriptionsMakeTheirMovies)
{
    const QDir dir(QStringLiteral(LUMET_SOURCE_DIR "/resources/movies"));
    QStringList files = dir.entryList({QStringLiteral("*.txt")}, QDir::Files);
    // The build script matches *.txt too and is no movie.
    files.removeAll(QStringLiteral("CMakeLists.txt"));
    ASSERT_FALSE(files.isEmpty());
    for (const QString& f : files) {
        QFile in(dir.filePath(f));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const Movie m = parseMovieDescription(QString::fromUtf8(in.readAll()));
        QBuffer buf;
        buf.setData(writeMovie(m));
        buf.open(QIODevice::ReadOnly);
        const TSwfInfo info = readSwfInfo(buf, f);
        EXPECT_EQ(info.Status, m.compress ? 2 : 1) << f.toStdString();
        EXPECT_EQ(info.Width, int(m.width)) << f.toStdString();
        EXPECT_EQ(info.FrameCount, m.frameCount) << f.toStdString();
    }
}

struct ToolRun
{
    int exitCode;
    QString out, err;
};

// Runs a tool to its end and collects what it printed. exitCode is -1 when the process crashed, so
// a crash cannot pass for one of the codes the test expects. Any name but swfmake starts swfinfo.
ToolRun run(const QString& tool, const QStringList& args)
{
    QProcess p;
    const QString path = tool == QLatin1String("swfmake") ? QStringLiteral(LUMET_SWFMAKE)
                                                          : QStringLiteral(LUMET_SWFINFO);
    p.start(path, args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

TEST(SwfTools, MakeThenInfoOnTheCommandLine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString desc = dir.filePath(QStringLiteral("m.txt"));
    QFile f(desc);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("movie width=550 height=400 rate=12 frames=3 version=6\n"
            "shape a fill=#ff0000\n  circle 10 10 5\nend\n"
            "object o shape=a depth=1\nend\n");
    f.close();
    const QString swf = dir.filePath(QStringLiteral("out dir/m.swf"));
    QDir().mkpath(dir.filePath(QStringLiteral("out dir")));

    // The order matters later: the compressed movie is the one left in place for the failure check
    // at the end.
    for (const char* mode : {"--no-compress", "--compress"}) {
        ToolRun made = run(QStringLiteral("swfmake"), {QLatin1String(mode), desc, swf});
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
        ToolRun info = run(QStringLiteral("swfinfo"), {swf});
        EXPECT_EQ(info.exitCode, 0);
        const int status = QLatin1String(mode) == QLatin1String("--compress") ? 2 : 1;
        EXPECT_EQ(info.out, QStringLiteral("Status=%1 Version=6 FileLength=%2 XMin=0 XMax=550 "
                                           "YMin=0 YMax=400 Width=550 Height=400 FrameRate=12 "
                                           "FrameCount=3\n")
                                .arg(status)
                                .arg(GetSwfInfo(swf).FileLength));
    }

    const QString missing = dir.filePath(QStringLiteral("missing.swf"));
    ToolRun none = run(QStringLiteral("swfinfo"), {missing});
    // A file that is not there gives 2, with its path on stderr and nothing on stdout for a
    // calling script to misread.
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_TRUE(none.out.isEmpty());
    EXPECT_TRUE(none.err.contains(missing)) << none.err.toStdString();

    QFile bad(desc);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("movie width=5 height=5 rate=1 frames=1\nwobble\n");
    bad.close();
    // Must be taken before the failing run, which gets the same output path.
    const QByteArray before = [&] {
        QFile old(swf);
        old.open(QIODevice::ReadOnly);
        return old.readAll();
    }();
    ToolRun failed = run(QStringLiteral("swfmake"), {desc, swf});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(failed.err.contains(QStringLiteral("line 2"))) << failed.err.toStdString();
    QFile kept(swf);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), before) << "a failed run must leave the old movie alone";
}

} // namespace
