// SPDX-License-Identifier: GPL-3.0-or-later
#include "Swfinf.h"
#include "platform/x11/RegularFile.h"

#include "Errors.h"

#include <QFile>
#include <QIODevice>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr int kHeaderSize = 8;
// The rectangle takes at most ceil((5 + 4 * 31) / 8) = 17 bytes; rate and
// count follow in 4 more. Nothing after that is ever looked at.
constexpr int kBodyBytesNeeded = 21;
// Compressed input is fed in small pieces: the rectangle usually sits in the
// first few dozen bytes of the stream.
constexpr int kInputChunk = 4096;

using Body = std::array<unsigned char, kBodyBytesNeeded>;

// Reads until `size` bytes or the end; returns the count, -1 on a read error.
qint64 readUpTo(QIODevice& device, void* data, qint64 size)
{
    auto* out = static_cast<char*>(data);
    qint64 total = 0;
    while (total < size) {
        const qint64 got = device.read(out + total, size - total);
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

struct Inflater
{
    z_stream stream{};
    bool initialised = false;
    ~Inflater()
    {
        if (initialised)
            inflateEnd(&stream);
    }
};

// Fills `body` with the first bytes the whole-body inflation would give: the
// output of zlib as far as it gets, capped at the declared body length; what
// it never produces stays zero. Returns false when inflation cannot start.
bool inflateBodyPrefix(QIODevice& device, const QString& name, std::uint32_t capacity, Body& body)
{
    const auto wanted = static_cast<uInt>(std::min<std::uint32_t>(capacity, kBodyBytesNeeded));
    if (wanted == 0)
        return true;

    Inflater z;
    if (inflateInit(&z.stream) != Z_OK)
        return false;
    z.initialised = true;

    std::array<unsigned char, kInputChunk> input{};
    z.stream.next_out = body.data();
    z.stream.avail_out = wanted;
    bool endOfInput = false;
    while (z.stream.avail_out > 0) {
        if (z.stream.avail_in == 0) {
            if (endOfInput)
                break;
            const qint64 got = readUpTo(device, input.data(), kInputChunk);
            if (got < 0)
                throw EFOpenError(name);
            if (got < kInputChunk)
                endOfInput = true;
            if (got == 0)
                break;
            z.stream.next_in = input.data();
            z.stream.avail_in = static_cast<uInt>(got);
        }
        const int rc = inflate(&z.stream, Z_NO_FLUSH);
        // Anything but progress ends the body here, as a one-shot inflation
        // would stop at the same byte.
        if (rc != Z_OK)
            break;
    }
    return true;
}

// Signed field of `bits` bits starting `start` bits into `data`, most
// significant bit first.
std::int32_t signedBits(const Body& data, int start, int bits)
{
    if (bits == 0)
        return 0;
    std::uint32_t value = 0;
    for (int i = 0; i < bits; ++i) {
        const int pos = start + i;
        const int bit = (data[static_cast<std::size_t>(pos / 8)] >> (7 - pos % 8)) & 1;
        value = (value << 1) | static_cast<std::uint32_t>(bit);
    }
    if (value & (1u << (bits - 1)))
        return static_cast<std::int32_t>(static_cast<std::int64_t>(value) -
                                         (std::int64_t{1} << bits));
    return static_cast<std::int32_t>(value);
}

} // namespace

TSwfInfo readSwfInfo(QIODevice& device, const QString& name)
{
    TSwfInfo info;
    std::array<unsigned char, kHeaderSize> header{};
    if (readUpTo(device, header.data(), kHeaderSize) < 0)
        throw EFOpenError(name);

    const bool uncompressed = std::memcmp(header.data(), "FWS", 3) == 0;
    const bool compressed = std::memcmp(header.data(), "CWS", 3) == 0;
    if (!uncompressed && !compressed)
        return info;

    info.Version = header[3];
    const std::uint32_t declaredLength = std::uint32_t{header[4]} | std::uint32_t{header[5]} << 8 |
                                         std::uint32_t{header[6]} << 16 |
                                         std::uint32_t{header[7]} << 24;
    info.FileLength = static_cast<std::int32_t>(declaredLength);

    Body body{};
    if (uncompressed) {
        info.Status = TSwfInfo::StatusUncompressed;
        if (readUpTo(device, body.data(), kBodyBytesNeeded) < 0)
            throw EFOpenError(name);
    } else {
        info.Status = TSwfInfo::StatusCompressed;
        // The declared length is untrusted: it only caps how far the body
        // may reach, it never sizes a buffer.
        if (declaredLength < kHeaderSize ||
            !inflateBodyPrefix(device, name, declaredLength - kHeaderSize, body)) {
            info.Status = TSwfInfo::StatusUnpackFailed;
            return info;
        }
    }

    const int nbits = body[0] >> 3;
    std::array<std::int32_t, 4> rect{};
    for (int i = 0; i < 4; ++i)
        rect[static_cast<std::size_t>(i)] = signedBits(body, 5 + i * nbits, nbits) / 20;
    info.XMin = rect[0];
    info.XMax = rect[1];
    info.YMin = rect[2];
    info.YMax = rect[3];
    info.Width = info.XMax - info.XMin;
    info.Height = info.YMax - info.YMin;

    const auto rateAt = static_cast<std::size_t>((5 + 4 * nbits + 7) / 8);
    info.FrameRate = body[rateAt + 1];
    info.FrameCount = body[rateAt + 2] | body[rateAt + 3] << 8;

    if (info.Height < 1 || info.Width < 1)
        info.Status = TSwfInfo::StatusEmptyFrame;
    return info;
}

TSwfInfo GetSwfInfo(const QString& path)
{
    QFile file;
    if (!openRegularFile(file, path))
        throw EFOpenError(path);
    return readSwfInfo(file, path);
}
