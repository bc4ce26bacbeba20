// SPDX-License-Identifier: GPL-3.0-or-later
#include "SwfWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace swfmake {

// Encodes the parts of an SWF movie and joins them into a file image. BitWriter fills each byte
// from its top bit down, and the encoders first measure their values, then write the field width
// and the fields. Whole-byte writes begin on a fresh byte, so an open byte before them keeps zeros
// in its unused bits. Pixel sizes are turned into twips, 20 to the pixel. encodeShape() gives the
// content of a tag, tag() puts the tag header in front, and assembleMovie() adds the file header
// to the joined tags.
void BitWriter::writeUnsigned(std::uint32_t value, int bits)
{
    for (int i = bits - 1; i >= 0; --i) {
        if (m_bitPos == 0)
            m_bytes.append('\0');
        if ((value >> i) & 1u)
            m_bytes[m_bytes.size() - 1] =
                static_cast<char>(static_cast<unsigned char>(m_bytes.back()) | (0x80u >> m_bitPos));
        m_bitPos = (m_bitPos + 1) % 8;
    }
}

void BitWriter::writeSigned(std::int32_t value, int bits)
{
    // Cutting off high bits would silently change the value, so it is refused. Zero is the only
    // value that fits in a width of 0.
    if (bits < 32 && signedBitsFor(value) > bits)
        throw WriteError("value " + std::to_string(value) + " does not fit in " +
                         std::to_string(bits) + " bits");
    writeUnsigned(static_cast<std::uint32_t>(value), bits);
}

void BitWriter::align()
{
    // Nothing needs to be appended: the open byte was added as zero, so its remaining bits are
    // already padding. A second call changes nothing.
    m_bitPos = 0;
}

void BitWriter::writeBytes(const QByteArray& bytes)
{
    // Appending in the middle of a byte would leave m_bitPos pointing into the last appended byte,
    // and later bits would be mixed into it.
    align();
    m_bytes.append(bytes);
}

void BitWriter::writeU8(std::uint8_t value)
{
    align();
    m_bytes.append(static_cast<char>(value));
}

void BitWriter::writeU16(std::uint16_t value)
{
    writeU8(static_cast<std::uint8_t>(value & 0xff));
    writeU8(static_cast<std::uint8_t>(value >> 8));
}

void BitWriter::writeU32(std::uint32_t value)
{
    writeU16(static_cast<std::uint16_t>(value & 0xffff));
    writeU16(static_cast<std::uint16_t>(value >> 16));
}

QByteArray BitWriter::bytes() const
{
    return m_bytes;
}

int signedBitsFor(std::int64_t value)
{
    // Zero needs no field at all, so a group of fields that are all zero can have width 0.
    if (value == 0)
        return 0;
    int bits = 1;
    // Widens until the value lies in the two's complement range: 3 bits hold -4 to 3, so -4 takes
    // 3 bits and 4 takes 4. The 64-bit shift keeps the bounds exact for 32-bit values.
    while (value < -(std::int64_t{1} << (bits - 1)) || value >= (std::int64_t{1} << (bits - 1)))
        ++bits;
    return bits;
}

int unsignedBitsFor(std::uint64_t value)
{
    int bits = 0;
    // Counts up to the highest set bit: 5 takes 3 bits, and 0 takes none.
    while (value >> bits)
        ++bits;
    return bits;
}

QByteArray encodeRect(std::int32_t xMin, std::int32_t xMax, std::int32_t yMin, std::int32_t yMax,
                      int nbits)
{
    // A negative width asks for the smallest that holds all four values. A width given by the
    // caller is kept, and writeSigned() throws if a value does not fit in it.
    if (nbits < 0)
        nbits = std::max(
            {signedBitsFor(xMin), signedBitsFor(xMax), signedBitsFor(yMin), signedBitsFor(yMax)});
    // The width itself is stored in five bits, so 31 is the largest that can be written.
    if (nbits > 31)
        throw WriteError("rectangle coordinate out of range");
    BitWriter w;
    // A rectangle from 0 to 11000 and 0 to 8000 twips needs 15 bits for 11000, so it takes 5 + 4 *
    // 15 = 65 bits, or 9 bytes.
    w.writeUnsigned(static_cast<std::uint32_t>(nbits), 5);
    for (std::int32_t v : {xMin, xMax, yMin, yMax})
        w.writeSigned(v, nbits);
    return w.bytes();
}

Matrix Matrix::operator*(const Matrix& inner) const
{
    // The product applies `inner` first and this matrix second, so the order of the factors
    // matters. The inner offset passes through this matrix's factors before its own offset is
    // added.
    Matrix r;
    r.a = a * inner.a + c * inner.b;
    r.b = b * inner.a + d * inner.b;
    r.c = a * inner.c + c * inner.d;
    r.d = b * inner.c + d * inner.d;
    r.tx = a * inner.tx + c * inner.ty + tx;
    r.ty = b * inner.tx + d * inner.ty + ty;
    return r;
}

Matrix Matrix::fromParts(double x, double y, double sx, double sy, double degrees)
{
    // Scales first, then rotates, then moves, so the position is not affected by scale or angle.
    // With 90 degrees and scale 1, the point (1, 0) lands at (0, 1) before the move.
    const double rad = degrees * M_PI / 180.0;
    const double cs = std::cos(rad), sn = std::sin(rad);
    Matrix m;
    m.a = cs * sx;
    m.b = sn * sx;
    m.c = -sn * sy;
    m.d = cs * sy;
    m.tx = x;
    m.ty = y;
    return m;
}

namespace {

std::int32_t fixed16(double v)
{
    const double scaled = std::round(v * 65536.0);
    // 16.16 fixed point: 1.0 becomes 65536. Staying within half the 32-bit range, or about 16384
    // either way, keeps the result within 31 bits, the widest field that a five-bit width can
    // announce.
    if (scaled < std::numeric_limits<std::int32_t>::min() / 2.0 ||
        scaled > std::numeric_limits<std::int32_t>::max() / 2.0)
        throw WriteError("matrix factor out of range");
    return static_cast<std::int32_t>(scaled);
}

std::int32_t twips(double px)
{
    const double t = std::round(px * 20.0);
    // The limit of 2^29 twips also keeps the difference of two coordinates inside 32 bits, which
    // the edge deltas in encodeShape() rely on.
    if (std::abs(t) > (1 << 29))
        throw WriteError("coordinate out of range");
    return static_cast<std::int32_t>(t);
}

} // namespace

QByteArray encodeMatrix(const Matrix& m)
{
    BitWriter w;
    const std::int32_t sx = fixed16(m.a), sy = fixed16(m.d);
    const std::int32_t r0 = fixed16(m.b), r1 = fixed16(m.c);
    // Compared after rounding, so a factor that differs from 1 by less than the format can show is
    // left out.
    const bool hasScale = sx != 65536 || sy != 65536;
    w.writeUnsigned(hasScale ? 1 : 0, 1);
    if (hasScale) {
        // Both factors share one width, set by the larger need: 0.5 is 32768 and takes 17 bits,
        // 2.0 is 131072 and takes 19, so a pair of them is written with 19.
        const int n = std::max(signedBitsFor(sx), signedBitsFor(sy));
        w.writeUnsigned(static_cast<std::uint32_t>(n), 5);
        w.writeSigned(sx, n);
        w.writeSigned(sy, n);
    }
    const bool hasRotate = r0 != 0 || r1 != 0;
    w.writeUnsigned(hasRotate ? 1 : 0, 1);
    if (hasRotate) {
        const int n = std::max(signedBitsFor(r0), signedBitsFor(r1));
        w.writeUnsigned(static_cast<std::uint32_t>(n), 5);
        w.writeSigned(r0, n);
        w.writeSigned(r1, n);
    }
    // The offset has no flag of its own and is written even when zero, with width 0. The identity
    // matrix is therefore two clear flags and five zero bits: one zero byte.
    const std::int32_t tx = twips(m.tx), ty = twips(m.ty);
    const int n = std::max(signedBitsFor(tx), signedBitsFor(ty));
    w.writeUnsigned(static_cast<std::uint32_t>(n), 5);
    w.writeSigned(tx, n);
    w.writeSigned(ty, n);
    return w.bytes();
}

namespace {

void writeRgba(BitWriter& w, const Rgba& c)
{
    // Four bytes with alpha last, the colour form of DefineShape3; the two older shape tags read
    // three bytes.
    w.writeU8(c.r);
    w.writeU8(c.g);
    w.writeU8(c.b);
    w.writeU8(c.a);
}

// Edge deltas carry NumBits - 2 in four bits: at most 17 bits each.
int edgeBits(std::initializer_list<std::int32_t> deltas)
{
    // Starts at 2 because the record stores the width minus 2, so a smaller one could not be
    // expressed.
    int n = 2;
    for (std::int32_t d : deltas)
        n = std::max(n, signedBitsFor(d));
    // 17 bits reach from -65536 to 65535 twips, about 3276 pixels in one edge.
    if (n > 17)
        throw WriteError("edge too long for one record; split it");
    return n;
}

} // namespace

QByteArray encodeShape(std::uint16_t id, const Shape& shape)
{
    const bool hasLine = shape.lineWidth > 0;
    const bool hasFill = shape.fill.has_value();
    // The first move also selects the fill and line style, so an edge before it would have
    // neither.
    if (shape.path.empty() || shape.path.front().kind != PathCommand::Move)
        throw WriteError("a shape's path must start with a move");

    // Rounding every absolute point once keeps deltas from drifting.
    struct Pt
    {
        std::int32_t x, y;
    };
    // Starting at the opposite extremes lets the first point set all four bounds.
    std::int32_t xMin = std::numeric_limits<std::int32_t>::max(), yMin = xMin;
    std::int32_t xMax = std::numeric_limits<std::int32_t>::min(), yMax = xMax;
    auto grow = [&](Pt p) {
        xMin = std::min(xMin, p.x);
        xMax = std::max(xMax, p.x);
        yMin = std::min(yMin, p.y);
        yMax = std::max(yMax, p.y);
    };

    BitWriter w;
    w.writeU16(id);
    const std::int32_t lineTw = hasLine ? twips(shape.lineWidth) : 0;

    // Collected apart because the bounds and styles stand before the records in the output, while
    // the bounds are known only after the whole path has been walked.
    BitWriter records;
    // There is at most one style of each kind, so its index, 0 or 1, fits in one bit.
    const int fillBits = hasFill ? 1 : 0;
    const int lineBits = hasLine ? 1 : 0;
    Pt pen{0, 0}, start{0, 0};
    bool first = true;
    auto closeSubPath = [&]() {
        // A filled outline has to return to its start, so a missing last edge is added. Without a
        // fill the path stays open as given, and no edge is added where the pen is already back.
        if (!first && hasFill && (pen.x != start.x || pen.y != start.y)) {
            const std::int32_t dx = start.x - pen.x, dy = start.y - pen.y;
            const int n = edgeBits({dx, dy});
            records.writeUnsigned(1, 1); // edge
            records.writeUnsigned(1, 1); // straight
            records.writeUnsigned(static_cast<std::uint32_t>(n - 2), 4);
            records.writeUnsigned(1, 1); // general line
            records.writeSigned(dx, n);
            records.writeSigned(dy, n);
            pen = start;
        }
    };
    for (const PathCommand& cmd : shape.path) {
        const Pt to{twips(cmd.x), twips(cmd.y)};
        grow(to);
        switch (cmd.kind) {
        case PathCommand::Move: {
            // Must come before the pen moves, while pen and start still describe the sub-path
            // being left.
            closeSubPath();
            records.writeUnsigned(0, 1); // style change
            records.writeUnsigned(0, 1); // new styles
            // Styles are chosen by the first move only; later moves leave these flags clear, and
            // the choice stays in force.
            records.writeUnsigned(first && hasLine ? 1 : 0, 1);
            records.writeUnsigned(first && hasFill ? 1 : 0, 1); // fill style 1
            records.writeUnsigned(0, 1);                        // fill style 0
            records.writeUnsigned(1, 1);                        // move to
            // A move holds the absolute position, unlike edges, which hold the distance from the
            // pen. At 200 twips it needs 9 bits.
            const int n = std::max(signedBitsFor(to.x), signedBitsFor(to.y));
            records.writeUnsigned(static_cast<std::uint32_t>(n), 5);
            records.writeSigned(to.x, n);
            records.writeSigned(to.y, n);
            // The values follow the position with the fill before the line, though their flags
            // stand in the opposite order.
            if (first && hasFill)
                records.writeUnsigned(1, fillBits);
            if (first && hasLine)
                records.writeUnsigned(1, lineBits);
            first = false;
            pen = start = to;
            break;
        }
        case PathCommand::Line: {
            // Taken between rounded points, so each edge ends exactly on its rounded target and
            // the next one starts there.
            const std::int32_t dx = to.x - pen.x, dy = to.y - pen.y;
            const int n = edgeBits({dx, dy});
            records.writeUnsigned(1, 1);
            records.writeUnsigned(1, 1);
            records.writeUnsigned(static_cast<std::uint32_t>(n - 2), 4);
            records.writeUnsigned(1, 1);
            records.writeSigned(dx, n);
            records.writeSigned(dy, n);
            pen = to;
            break;
        }
        case PathCommand::Curve: {
            const Pt ctrl{twips(cmd.cx), twips(cmd.cy)};
            // A curve stays inside the triangle of its two ends and its control point, so
            // including that point makes the bounds large enough, if sometimes larger than needed.
            grow(ctrl);
            const std::int32_t cdx = ctrl.x - pen.x, cdy = ctrl.y - pen.y;
            // The second delta counts from the control point, not from the pen.
            const std::int32_t adx = to.x - ctrl.x, ady = to.y - ctrl.y;
            const int n = edgeBits({cdx, cdy, adx, ady});
            records.writeUnsigned(1, 1);
            records.writeUnsigned(0, 1); // curved
            records.writeUnsigned(static_cast<std::uint32_t>(n - 2), 4);
            records.writeSigned(cdx, n);
            records.writeSigned(cdy, n);
            records.writeSigned(adx, n);
            records.writeSigned(ady, n);
            pen = to;
            break;
        }
        }
    }
    // The last sub-path has no move after it to close it.
    closeSubPath();
    // A clear type bit and five clear flags: a style change that changes nothing marks the end.
    records.writeUnsigned(0, 6); // end of shape

    // Half the line lies outside the path, rounded up so that an odd width still fits: 3 twips
    // give a pad of 2.
    const std::int32_t pad = (lineTw + 1) / 2;
    w.writeBytes(encodeRect(xMin - pad, xMax + pad, yMin - pad, yMax + pad));
    // Fill styles.
    w.writeU8(hasFill ? 1 : 0);
    if (hasFill) {
        w.writeU8(0x00); // solid
        writeRgba(w, *shape.fill);
    }
    // Line styles.
    w.writeU8(hasLine ? 1 : 0);
    if (hasLine) {
        // The field has 16 bits, so a wider line is cut to 65535 twips.
        w.writeU16(static_cast<std::uint16_t>(std::min<std::int32_t>(lineTw, 0xffff)));
        writeRgba(w, shape.lineColor);
    }
    w.align();
    // The two counts fill exactly one byte, so the records, which began on a byte edge in their
    // own writer, can follow without being shifted.
    w.writeUnsigned(static_cast<std::uint32_t>(fillBits), 4);
    w.writeUnsigned(static_cast<std::uint32_t>(lineBits), 4);
    w.writeBytes(records.bytes());
    return w.bytes();
}

QByteArray tag(int code, const QByteArray& body)
{
    BitWriter w;
    // 0x3f in the length bits announces a 32-bit length, so 62 bytes is the longest short form and
    // 63 already takes the long one. Code 12 with 5 bytes gives 0x0305, stored as 05 03.
    if (body.size() < 0x3f) {
        w.writeU16(static_cast<std::uint16_t>(code << 6 | static_cast<int>(body.size())));
    } else {
        w.writeU16(static_cast<std::uint16_t>(code << 6 | 0x3f));
        w.writeU32(static_cast<std::uint32_t>(body.size()));
    }
    w.writeBytes(body);
    return w.bytes();
}

QByteArray assembleMovie(int version, double widthPx, double heightPx, double frameRate,
                         int frameCount, const QByteArray& tags, bool compress)
{
    // The version has one byte in the header, and the frame count below has two.
    if (version < 1 || version > 255)
        throw WriteError("version must be 1 to 255");
    if (frameCount < 0 || frameCount > 0xffff)
        throw WriteError("frame count must be 0 to 65535");
    if (frameRate < 0 || frameRate >= 256)
        throw WriteError("frame rate must be below 256");
    BitWriter body;
    body.writeBytes(encodeRect(0, twips(widthPx), 0, twips(heightPx)));
    // The rate is 8.8 fixed point: 12.5 becomes 3200, or 0x0c80, so its second byte holds the
    // whole frames per second.
    body.writeU16(static_cast<std::uint16_t>(std::lround(frameRate * 256.0)));
    body.writeU16(static_cast<std::uint16_t>(frameCount));
    // The tags go in as given: no End tag is added, and the frame count is not compared with them.
    body.writeBytes(tags);
    const QByteArray plain = body.bytes();

    // The length stored is that of the unpacked movie with its eight header bytes, also when the
    // body is compressed.
    const qint64 fileLength = 8 + plain.size();
    if (fileLength > 0xffffffffLL)
        throw WriteError("movie too large");
    BitWriter out;
    out.writeBytes(compress ? QByteArrayLiteral("CWS") : QByteArrayLiteral("FWS"));
    out.writeU8(static_cast<std::uint8_t>(version));
    out.writeU32(static_cast<std::uint32_t>(fileLength));
    if (!compress) {
        out.writeBytes(plain);
        return out.bytes();
    }
    // Room for the worst case, as packing can make small data larger; compress2 then sets
    // packedSize to the bytes really used.
    uLongf packedSize = compressBound(static_cast<uLong>(plain.size()));
    QByteArray packed(static_cast<qsizetype>(packedSize), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(plain.constData()),
                  static_cast<uLong>(plain.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw WriteError("zlib could not compress the movie");
    // Drops the unused, uninitialised end of the buffer before it can reach the file.
    packed.truncate(static_cast<qsizetype>(packedSize));
    out.writeBytes(packed);
    return out.bytes();
}

} // namespace swfmake
