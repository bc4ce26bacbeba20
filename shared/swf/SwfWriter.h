// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

// A small SWF writer: just the tags our own characters and sample movies use.
namespace swfmake {

// Raised for a movie that cannot be written (a value out of the format's range).
class WriteError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Bit-packed fields, most significant bit first, as SWF records want them.
class BitWriter
{
public:
    void writeUnsigned(std::uint32_t value, int bits);
    void writeSigned(std::int32_t value, int bits);
    // Pads the current byte with zero bits.
    void align();
    // Aligns, then appends whole bytes.
    void writeBytes(const QByteArray& bytes);
    void writeU8(std::uint8_t value);
    void writeU16(std::uint16_t value);
    void writeU32(std::uint32_t value);
    QByteArray bytes() const;

private:
    QByteArray m_bytes;
    int m_bitPos = 0; // bits used in the last byte, 0 = byte boundary
};

// Smallest field width that holds `value` as a signed / unsigned bit field.
int signedBitsFor(std::int64_t value);
int unsignedBitsFor(std::uint64_t value);

// RECT record in twips; nbits < 0 picks the smallest width that fits.
QByteArray encodeRect(std::int32_t xMin, std::int32_t xMax, std::int32_t yMin, std::int32_t yMax,
                      int nbits = -1);

struct Rgba
{
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// A 2-D affine transform: x' = a x + c y + tx, y' = b x + d y + ty (pixels).
struct Matrix
{
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Matrix operator*(const Matrix& inner) const;
    static Matrix fromParts(double x, double y, double sx, double sy, double degrees);
};

// MATRIX record: scale and rotate as 16.16, translation in twips.
QByteArray encodeMatrix(const Matrix& m);

struct PathCommand
{
    enum Kind
    {
        Move,
        Line,
        Curve
    };
    Kind kind = Move;
    double cx = 0, cy = 0; // control point (Curve only)
    double x = 0, y = 0;   // end point
};

struct Shape
{
    std::optional<Rgba> fill;
    double lineWidth = 0; // pixels, 0 = no outline
    Rgba lineColor;
    std::vector<PathCommand> path; // pixels, relative to the shape's origin
};

// DefineShape3 body (id, bounds, styles, records). Filled sub-paths are closed.
QByteArray encodeShape(std::uint16_t id, const Shape& shape);

// Tag header plus body; long form when the body needs it.
QByteArray tag(int code, const QByteArray& body);

enum TagCode
{
    TagEnd = 0,
    TagShowFrame = 1,
    TagSetBackgroundColor = 9,
    TagDoAction = 12,
    TagPlaceObject2 = 26,
    TagRemoveObject2 = 28,
    TagDefineShape3 = 32,
    TagFileAttributes = 69,
};

// The whole file from the tags that follow the frame header. The header's
// file length is the uncompressed length; `compress` writes "CWS".
QByteArray assembleMovie(int version, double widthPx, double heightPx, double frameRate,
                         int frameCount, const QByteArray& tags, bool compress);

} // namespace swfmake
