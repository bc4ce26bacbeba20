// SPDX-License-Identifier: GPL-3.0-or-later
#include "MovieSummary.h"
#include "platform/x11/RegularFile.h"

#include <QFile>

#include <zlib.h>

namespace {

// The first frame's tags sit near the start; a frame that puts them further
// away still gets the header's values.
constexpr qsizetype kHeadBytes = 64 * 1024;

constexpr int kTagEnd = 0;
constexpr int kTagShowFrame = 1;
constexpr int kTagSetBackgroundColor = 9;
constexpr int kTagFileAttributes = 69;
constexpr std::uint8_t kAttributeActionScript3 = 0x08;

// Gives at most `limit` bytes, and an empty array if zlib cannot start. The result of inflate() is
// not needed: total_out counts the bytes written whether the limit was reached, the input ran out
// or the stream broke.
QByteArray inflatePrefix(const char* data, qsizetype size, qsizetype limit)
{
    QByteArray out(limit, Qt::Uninitialized);
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return {};
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    zs.avail_in = static_cast<uInt>(size);
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(limit);
    // A damaged stream still yields what came before the damage.
    inflate(&zs, Z_SYNC_FLUSH);
    // Cuts off the part of the buffer that was never written.
    out.truncate(static_cast<qsizetype>(zs.total_out));
    inflateEnd(&zs);
    return out;
}

// A cursor for little-endian values. The reads check no bounds, so callers ask has() first, and
// the byte array must outlive the reader because only a reference is kept.
class Reader
{
public:
    explicit Reader(const QByteArray& bytes) : m_bytes(bytes) {}

    bool has(qsizetype n) const { return n >= 0 && m_pos + n <= m_bytes.size(); }
    qsizetype pos() const { return m_pos; }
    void skip(qsizetype n) { m_pos += n; }
    std::uint8_t u8() { return static_cast<std::uint8_t>(m_bytes[m_pos++]); }
    std::uint16_t u16()
    {
        // The low byte is read in its own statement because the operands of | have no fixed order
        // of evaluation.
        const std::uint16_t lo = u8();
        return static_cast<std::uint16_t>(lo | (u8() << 8));
    }
    std::uint32_t u32()
    {
        const std::uint32_t lo = u16();
        return lo | (static_cast<std::uint32_t>(u16()) << 16);
    }
    // Takes an absolute index and leaves the position where it is.
    std::uint8_t byteAt(qsizetype i) const { return static_cast<std::uint8_t>(m_bytes[i]); }

private:
    const QByteArray& m_bytes;
    qsizetype m_pos = 0;
};

// The frame rectangle: a 5-bit field width, then four signed fields.
bool readRect(Reader& in, std::int32_t& width, std::int32_t& height)
{
    if (!in.has(1))
        return false;
    const int nbits = in.byteAt(in.pos()) >> 3;
    // A stage of 11000 by 8000 twips needs 15-bit fields: 5 + 4 * 15 = 65 bits, so 9 bytes.
    const int totalBits = 5 + 4 * nbits;
    const qsizetype bytes = (totalBits + 7) / 8;
    if (!in.has(bytes))
        return false;
    std::int64_t fields[4] = {};
    int bit = 5;
    for (std::int64_t& f : fields) {
        std::uint64_t v = 0;
        for (int i = 0; i < nbits; ++i, ++bit) {
            // Bits run from the top of each byte down, across byte borders.
            const std::uint8_t b = in.byteAt(in.pos() + bit / 8);
            v = (v << 1) | ((b >> (7 - bit % 8)) & 1u);
        }
        // A set top bit means a negative value: the five bits 11111 read as 31, and 31 - 32 = -1.
        // The test of nbits avoids a shift by -1.
        if (nbits > 0 && (v >> (nbits - 1)) & 1u)
            f = static_cast<std::int64_t>(v) - (std::int64_t{1} << nbits);
        else
            f = static_cast<std::int64_t>(v);
    }
    in.skip(bytes);
    // The fields are left, right, top and bottom, so an origin other than 0 drops out of the size.
    const std::int64_t w = fields[1] - fields[0];
    const std::int64_t h = fields[3] - fields[2];
    if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX)
        return false;
    width = static_cast<std::int32_t>(w);
    height = static_cast<std::int32_t>(h);
    return true;
}

} // namespace

std::optional<MovieSummary> summarizeMovie(const QByteArray& head)
{
    // Signature, version and file length fill 8 bytes that are never compressed, so the body
    // begins at offset 8 in both forms.
    if (head.size() < 8)
        return std::nullopt;
    const QByteArray signature = head.left(3);
    QByteArray body;
    if (signature == "FWS")
        body = head.mid(8, kHeadBytes);
    else if (signature == "CWS")
        body = inflatePrefix(head.constData() + 8, head.size() - 8, kHeadBytes);
    else
        return std::nullopt; // "ZWS" (LZMA) included: not read here

    MovieSummary s;
    s.version = static_cast<std::uint8_t>(head[3]);
    Reader in(body);
    if (!readRect(in, s.widthTwips, s.heightTwips) || !in.has(4))
        return std::nullopt;
    // The value counts 256ths: 6144 gives 24 frames a second.
    s.frameRate = in.u16() / 256.0;
    s.frameCount = in.u16();
    // Later code divides by the frame count and relies on it being at least 1.
    if (s.frameCount < 1)
        return std::nullopt;

    bool first = true;
    // From here on a short or odd body only ends the loop, and what was read so far is kept.
    while (in.has(2)) {
        const std::uint16_t codeAndLength = in.u16();
        // The code is in the upper 10 bits, the length in the lower 6: 0x0243 is tag 9 with 3
        // bytes.
        const int code = codeAndLength >> 6;
        qsizetype length = codeAndLength & 0x3f;
        // A length of 63 is a mark that the real one follows in 32 bits.
        if (length == 0x3f) {
            if (!in.has(4))
                break;
            length = in.u32();
        }
        // Once has(length) holds, the reads below need only check that the tag itself is long
        // enough.
        if (code == kTagEnd || code == kTagShowFrame || !in.has(length))
            break;
        // Only the first tag of a movie may say which ActionScript it runs.
        if (code == kTagFileAttributes && first && length >= 1)
            s.actionScript3 = (in.byteAt(in.pos()) & kAttributeActionScript3) != 0;
        // The first background colour found stays; later ones are ignored.
        if (code == kTagSetBackgroundColor && length >= 3 && !s.background)
            s.background = (std::uint32_t{in.byteAt(in.pos())} << 16) |
                           (std::uint32_t{in.byteAt(in.pos() + 1)} << 8) | in.byteAt(in.pos() + 2);
        // The reads above did not move the position, so this skips the whole tag.
        in.skip(length);
        first = false;
    }
    return s;
}

std::optional<MovieSummary> readMovieSummary(const QString& path)
{
    QFile file;
    if (!openRegularFile(file, path))
        return std::nullopt;
    return summarizeMovie(file.read(kHeadBytes));
}
