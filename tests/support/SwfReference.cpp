// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/SwfReference.h"

#include <zlib.h>

#include <cstring>
#include <new>
#include <vector>

// Reads version, length, frame size, rate and count from a Flash header held in memory. The
// signature decides the path: a plain file is parsed as it stands, while a compressed one is first
// inflated and joined to its first eight bytes, so one parser serves both. Bytes past the end read
// as zero, so a short file needs no checks of its own.
TSwfInfo referenceSwfInfo(const QByteArray& file)
{
    TSwfInfo info;
    auto byteAt = [](const QByteArray& data, qsizetype i) -> int {
        return i < data.size() ? static_cast<unsigned char>(data[i]) : 0;
    };
    char sig[3] = {static_cast<char>(byteAt(file, 0)), static_cast<char>(byteAt(file, 1)),
                   static_cast<char>(byteAt(file, 2))};
    const bool fws = std::memcmp(sig, "FWS", 3) == 0;
    const bool cws = std::memcmp(sig, "CWS", 3) == 0;
    if (!fws && !cws)
        return info;
    info.Version = byteAt(file, 3);
    const std::uint32_t length =
        std::uint32_t(byteAt(file, 4)) | std::uint32_t(byteAt(file, 5)) << 8 |
        std::uint32_t(byteAt(file, 6)) << 16 | std::uint32_t(byteAt(file, 7)) << 24;
    info.FileLength = static_cast<std::int32_t>(length);

    QByteArray data = file;
    if (fws) {
        info.Status = 1;
    } else {
        info.Status = 2;
        // A declared length below 8 would wrap round in the unsigned length - 8 and ask for nearly
        // 4 GiB.
        if (length < 8) {
            info.Status = -1;
            return info;
        }
        std::vector<unsigned char> out;
        try {
            out.assign(length - 8, 0);
        } catch (const std::bad_alloc&) {
            info.Status = -1;
            return info;
        }
        const QByteArray input = file.size() > 8 ? file.mid(8) : QByteArray();
        uLongf outLen = static_cast<uLongf>(out.size());
        const int rc =
            uncompress(out.data(), &outLen, reinterpret_cast<const Bytef*>(input.constData()),
                       static_cast<uLong>(input.size()));
        // On a zlib error the whole zero-filled buffer is kept, so whatever was inflated before
        // the fault is still parsed.
        const std::size_t n = rc == Z_OK ? outLen : out.size();
        data = file.left(8) +
               QByteArray(reinterpret_cast<const char*>(out.data()), static_cast<qsizetype>(n));
    }

    const int nbits = byteAt(data, 8) >> 3;
    // Five bits of width plus four fields, rounded up to bytes: nbits 15 gives (5 + 60 + 7) / 8 =
    // 9.
    const int rectBytes = (5 + 4 * nbits + 7) / 8;
    std::int32_t values[4] = {};
    for (int f = 0; f < 4; ++f) {
        std::int64_t v = 0;
        for (int i = 0; i < nbits; ++i) {
            const int bit = 5 + f * nbits + i;
            v = (v << 1) | ((byteAt(data, 8 + bit / 8) >> (7 - bit % 8)) & 1);
        }
        // Sign extension by hand: with nbits 3, binary 111 reads as 7 and becomes 7 - 8 = -1.
        if (nbits > 0 && (v >> (nbits - 1)) & 1)
            v -= std::int64_t{1} << nbits;
        values[f] = static_cast<std::int32_t>(v / 20);
    }
    info.XMin = values[0];
    info.XMax = values[1];
    info.YMin = values[2];
    info.YMax = values[3];
    info.Width = info.XMax - info.XMin;
    info.Height = info.YMax - info.YMin;
    const int at = 8 + rectBytes;
    info.FrameRate = byteAt(data, at + 1);
    info.FrameCount = byteAt(data, at + 2) | byteAt(data, at + 3) << 8;
    if (info.Height < 1 || info.Width < 1)
        info.Status = -3;
    return info;
}
