// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/SwfReference.h"

#include "SwfWriter.h"
#include "shared/Errors.h"
#include "shared/Swfinf.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

// gtest finds it next to the record it prints.
inline void PrintTo(const TSwfInfo& i, std::ostream* os)
{
    *os << "{Status=" << i.Status << " Version=" << i.Version << " FileLength=" << i.FileLength
        << " Rect=" << i.XMin << "," << i.XMax << "," << i.YMin << "," << i.YMax
        << " Size=" << i.Width << "x" << i.Height << " Rate=" << i.FrameRate
        << " Count=" << i.FrameCount << "}";
}

namespace {

// SWF stores its length low byte first, whatever the byte order of the host: 100 becomes 64 00 00
// 00.
QByteArray le32(std::uint32_t v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>((v >> (8 * i)) & 0xff);
    return b;
}

QByteArray zlibPack(const QByteArray& plain)
{
    // `size` goes in as the room available and comes back as the bytes written. compressBound
    // gives the worst case, so even data that doesn't shrink fits.
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    QByteArray out(static_cast<qsizetype>(size), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(plain.constData()), static_cast<uLong>(plain.size()),
              6);
    // Without this the unused room would stay behind the stream as zero bytes.
    out.truncate(static_cast<qsizetype>(size));
    return out;
}

// Headers packed by hand, for what the project's writer never makes: odd
// rectangles and random headers. Whole movies come from the writer below.

// Body from offset 8: rectangle, rate (fraction, integer), count, then tags.
QByteArray body(const QByteArray& rect, int rateFraction, int rateInteger, int count,
                const QByteArray& tail = QByteArray(16, '\x40'))
{
    QByteArray b = rect;
    // The rate is 8.8 fixed point with the fraction byte first, so 24.5 is stored as 128, 24. The
    // count follows low byte first: 0x1234 is stored as 34 12. `rect` must already fill whole
    // bytes, because the rate starts on a byte boundary.
    b += static_cast<char>(rateFraction);
    b += static_cast<char>(rateInteger);
    b += static_cast<char>(count & 0xff);
    b += static_cast<char>((count >> 8) & 0xff);
    return b + tail;
}

QByteArray fws(int version, const QByteArray& bodyBytes)
{
    // The 8 stands for the signature, version byte and length field, which the declared length
    // includes.
    return QByteArrayLiteral("FWS") + static_cast<char>(version) +
           le32(static_cast<std::uint32_t>(8 + bodyBytes.size())) + bodyBytes;
}

QByteArray cws(int version, const QByteArray& bodyBytes)
{
    // The declared length is that of the unpacked movie, so it is taken before packing. Only the
    // body is packed; the first eight bytes stay readable.
    return QByteArrayLiteral("CWS") + static_cast<char>(version) +
           le32(static_cast<std::uint32_t>(8 + bodyBytes.size())) + zlibPack(bodyBytes);
}

TSwfInfo info(int status, int version, int length, int xMin, int xMax, int yMin, int yMax, int rate,
              int count)
{
    TSwfInfo i;
    i.Status = status;
    i.Version = version;
    i.FileLength = length;
    i.XMin = xMin;
    i.XMax = xMax;
    i.YMin = yMin;
    i.YMax = yMax;
    // Width and height come from edges already rounded to pixels, not from twips. With edges of
    // -39 and 30 twips the pixels are -1 and 1, so the width is 2, whereas 69 twips divided by 20
    // would give 3.
    i.Width = xMax - xMin;
    i.Height = yMax - yMin;
    i.FrameRate = rate;
    i.FrameCount = count;
    return i;
}

TSwfInfo readBytes(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readSwfInfo(buffer, QStringLiteral("memory"));
}

struct HeaderCase
{
    const char* name;
    QByteArray file;
    // In the table, Status is 1 for a readable uncompressed movie and 2 for a compressed one. It
    // is -3 when the width or height is not positive, and -1 when a compressed file declares fewer
    // than 8 bytes. An unknown signature leaves the record at its defaults.
    TSwfInfo expected;
};

// One empty frame, as the smallest movie swfmake writes has.
const QByteArray kOneFrame =
    swfmake::tag(swfmake::TagShowFrame, QByteArray()) + swfmake::tag(swfmake::TagEnd, QByteArray());

// A 550 x 400 movie as the project's writer makes it.
QByteArray movie550(int version, double rate, int frames, bool compress,
                    const QByteArray& tags = kOneFrame)
{
    return swfmake::assembleMovie(version, 550, 400, rate, frames, tags, compress);
}

// `file` with its header's length field set to `declared`.
QByteArray withDeclaredLength(QByteArray file, std::uint32_t declared)
{
    // Bytes 4 to 7 hold the length. `file` is a copy, so the caller's movie stays as it was, and
    // the body is untouched and may hold more or less than is declared.
    return file.replace(4, 4, le32(declared));
}

// At 24 bytes this is longer than a SWF header, so a check on size alone would not turn it away.
const QByteArray kJpeg = QByteArray::fromHex("ffd8ffe000104a46494600010100000100010000ffdb0043");
// A zlib stream whose deflate data is nonsense right after the stream header.
const QByteArray kBrokenStream = QByteArray::fromHex("789cffffffffffffffff");

std::vector<HeaderCase> headerCases()
{
    // The two bytes of 0x1234 differ, so a count read in the wrong order would show up as 0x3412.
    const QByteArray plain = movie550(6, 12, 0x1234, false);
    const QByteArray packed = movie550(6, 12, 0x1234, true);
    // Serves the packed cases too, because both forms declare the unpacked length.
    const int len550 = int(plain.size());
    const QByteArray brokenCws = QByteArrayLiteral("CWS\x07") + le32(100) + kBrokenStream;
    // Noise keeps the body in stored blocks, so the header fields sit in the
    // first compressed bytes and survive damage further on.
    std::mt19937 rng(3);
    QByteArray noise(4000, '\0');
    for (char& c : noise)
        c = static_cast<char>(rng());
    const QByteArray noisy = swfmake::tag(swfmake::TagDoAction, noise);
    QByteArray damaged = movie550(8, 30, 7, true, noisy);
    // Byte 40 lies past the fields: 8 header bytes, 2 of zlib header, 5 of stored block header,
    // then 9 for the rectangle and 4 for rate and count end at 28. Starting the damage earlier
    // than that would destroy the values the case expects.
    for (qsizetype i = 40; i < damaged.size(); ++i)
        damaged[i] = '\xff';
    // The packed file declares its unpacked size, so the expected length is measured on the same
    // movie written without compression.
    const int noisyLength = int(movie550(8, 30, 7, false, noisy).size());
    QByteArray lowerCase = plain;
    lowerCase.replace(0, 3, "fws");

    // Rectangles the writer's movies never have.
    const QByteArray negative = fws(6, body(swfmake::encodeRect(-200, 1000, -40, 600), 0, 12, 1));
    const QByteArray rounding = fws(6, body(swfmake::encodeRect(-39, 30, 19, 30), 0, 12, 1));
    const QByteArray inverted = fws(6, body(swfmake::encodeRect(2000, 200, 0, 400), 0, 12, 3));
    // A single zero byte holds the five-bit width field and three bits of padding. All four edges
    // then take no bits, and the rate starts at the very next byte.
    const QByteArray nbits0 = fws(6, body(QByteArray(1, '\0'), 0, 15, 9));
    // 31 is the largest width that five bits can express. It holds signed values up to 1073741823,
    // so 1000000000 twips fits and gives 50000000 pixels.
    const QByteArray nbits31 =
        fws(6, body(swfmake::encodeRect(-1000000000, 1000000000, 0, 20, 31), 0, 1, 2));
    const QByteArray fraction = movie550(9, 24.5, 1, false);
    auto size = [](const QByteArray& f) { return int(f.size()); };
    // The first three rectangle bytes alone give XMax = 0b0101 << 11 twips.
    const int cutXMax = (0b0101 << 11) / 20;

    return {
        {"uncompressed 550x400", plain, info(1, 6, len550, 0, 550, 0, 400, 12, 0x1234)},
        {"compressed 550x400, length is the unpacked length", packed,
         info(2, 6, len550, 0, 550, 0, 400, 12, 0x1234)},
        {"rate fraction ignored", fraction, info(1, 9, size(fraction), 0, 550, 0, 400, 24, 1)},
        {"negative minimum counts in the width", negative,
         info(1, 6, size(negative), -10, 50, -2, 30, 12, 1)},
        {"30 twips is 1 pixel, 19 is 0, -39 is -1 (toward zero)", rounding,
         info(1, 6, size(rounding), -1, 1, 0, 1, 12, 1)},
        {"inverted rectangle", inverted, info(-3, 6, size(inverted), 100, 10, 0, 20, 12, 3)},
        {"Nbits 0: empty rectangle, rate follows the first byte", nbits0,
         info(-3, 6, size(nbits0), 0, 0, 0, 0, 15, 9)},
        {"Nbits 31", nbits31, info(1, 6, size(nbits31), -50000000, 50000000, 0, 1, 1, 2)},
        {"any version byte", movie550(255, 12, 0x1234, false),
         info(1, 255, len550, 0, 550, 0, 400, 12, 0x1234)},
        {"uncompressed header only", QByteArrayLiteral("FWS\x05") + le32(8),
         info(-3, 5, 8, 0, 0, 0, 0, 0, 0)},
        {"rectangle cut short reads zeros", plain.left(11),
         info(-3, 6, len550, 0, cutXMax, 0, 0, 0, 0)},
        {"JPEG named .swf", kJpeg, TSwfInfo{}},
        {"LZMA form", QByteArrayLiteral("ZWS\x0d") + le32(100) + QByteArray(20, 'a'), TSwfInfo{}},
        {"lower-case signature", lowerCase, TSwfInfo{}},
        {"2 bytes", QByteArrayLiteral("FW"), TSwfInfo{}},
        {"empty", QByteArray(), TSwfInfo{}},
        {"compressed, cut after the header", packed.left(8), info(-3, 6, len550, 0, 0, 0, 0, 0, 0)},
        {"compressed, declared length below 8",
         withDeclaredLength(movie550(7, 12, 0x1234, true), 7), info(-1, 7, 7, 0, 0, 0, 0, 0, 0)},
        {"compressed, declared length exactly 8",
         withDeclaredLength(movie550(7, 12, 0x1234, true), 8), info(-3, 7, 8, 0, 0, 0, 0, 0, 0)},
        {"compressed, declared length ends inside the rectangle",
         withDeclaredLength(movie550(7, 12, 0x1234, true), 8 + 3),
         info(-3, 7, 11, 0, cutXMax, 0, 0, 0, 0)},
        {"compressed, declared 4 GiB: read like any other",
         withDeclaredLength(movie550(10, 12, 0x1234, true), 0xffffffffu),
         info(2, 10, -1, 0, 550, 0, 400, 12, 0x1234)},
        {"compressed, stream broken at once", brokenCws, info(-3, 7, 100, 0, 0, 0, 0, 0, 0)},
        {"compressed, stream damaged after the header fields", damaged,
         info(2, 8, noisyLength, 0, 550, 0, 400, 30, 7)},
    };
}

class SwfHeaderTable : public ::testing::TestWithParam<HeaderCase>
{
};

TEST_P(SwfHeaderTable, FileGivesExpectedRecordAndMatchesFullInflate)
{
    const HeaderCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("movie.swf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.file);
    // Closing flushes the bytes to disk before GetSwfInfo opens the same path.
    f.close();

    const TSwfInfo got = GetSwfInfo(path);
    EXPECT_EQ(got, c.expected);
    // A declared length of 0xffffffff lands in the signed FileLength as -1, so the sign picks out
    // that case.
    if (c.expected.FileLength >= 0) { // the yardstick would really allocate 4 GiB
        EXPECT_EQ(got, referenceSwfInfo(c.file));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SwfHeaderTable, ::testing::ValuesIn(headerCases()),
                         [](const auto& p) {
                             // gtest accepts only letters, digits and underscores in a case name,
                             // and names must differ within the suite. Two descriptions that
                             // differ only in punctuation would therefore clash.
                             std::string n = p.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

TEST(SwfHeaderErrors, FileThatCannotBeOpenedRaisesOpenErrorNamingIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The second path exists but is a directory, so a check for existence alone would not be
    // enough to raise the error.
    for (const QString& path : {dir.filePath(QStringLiteral("missing.swf")), dir.path()}) {
        try {
            GetSwfInfo(path);
            // Reached only when nothing was thrown. Without it, a call that quietly returned would
            // pass the test.
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Cannot open file %1").arg(path));
        }
    }
}

TEST(SwfHeaderReading, ReadsOnlyTheHeadOfALargeCompressedFile)
{
    // Random bytes don't compress, so the packed file stays around 1 MiB. A body of zeros would
    // shrink to about a kilobyte, and the position check below would then hold even if the whole
    // file were read.
    std::mt19937 rng(7);
    QByteArray noise(1 << 20, '\0');
    for (char& c : noise)
        c = static_cast<char>(rng());
    const QByteArray file = movie550(10, 24, 100, true, swfmake::tag(swfmake::TagDoAction, noise));
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    const TSwfInfo got = readSwfInfo(buffer, QStringLiteral("memory"));
    EXPECT_EQ(got.Status, 2);
    EXPECT_EQ(got.Width, 550);
    EXPECT_LE(buffer.pos(), 8 + 4096) << "read more than the first input chunk";

    const QByteArray plain =
        movie550(10, 24, 100, false, swfmake::tag(swfmake::TagDoAction, noise));
    // QBuffer refuses setData while it is open. Reopening also puts the position back to 0, which
    // the next limit relies on.
    buffer.close();
    buffer.setData(plain);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(readSwfInfo(buffer, QStringLiteral("memory")).Status, 1);
    // 21 is the longest the fields can be: 5 + 4 * 31 = 129 bits make 17 bytes of rectangle, then
    // 2 for the rate and 2 for the count.
    EXPECT_LE(buffer.pos(), 8 + 21);
}

// Random movies, then the same movies damaged in the ways files get damaged:
// the streaming reader must agree with the full inflation on every one.
TEST(SwfHeaderReading, AgreesWithFullInflateOnGeneratedAndDamagedFiles)
{
    // The fixed seed makes a failing round come back on the next run of the same build.
    std::mt19937 rng(20261215);
    // Both ends are included, so `lo` must not be greater than `hi`.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 3000; ++round) {
        const int nbits = pick(0, 31);
        std::int32_t v[4] = {};
        for (std::int32_t& x : v) {
            // With no bits the edges can only be zero, and the shift by nbits - 1 below would be
            // negative.
            if (nbits == 0)
                break;
            // The range of a signed number of nbits bits: 5 bits give -16 to 15, and 1 bit gives
            // -1 to 0. Each edge is drawn on its own, so inverted rectangles occur as well.
            const std::int64_t lo = -(std::int64_t{1} << (nbits - 1));
            const std::int64_t hi = (std::int64_t{1} << (nbits - 1)) - 1;
            x = static_cast<std::int32_t>(std::uniform_int_distribution<std::int64_t>(lo, hi)(rng));
        }
        QByteArray tail(pick(0, 300), '\0');
        // The inner pick is made afresh for each byte, so about half of them are drawn from 0 to
        // 3, which gives the packer some repetition to work on.
        for (char& c : tail)
            c = static_cast<char>(pick(0, pick(0, 1) ? 255 : 3));
        const QByteArray b = body(swfmake::encodeRect(v[0], v[1], v[2], v[3], nbits), pick(0, 255),
                                  pick(0, 255), pick(0, 65535), tail);
        // Three of the four outcomes are nonzero, so about three quarters of the movies are
        // compressed.
        QByteArray file = pick(0, 3) ? cws(pick(0, 255), b) : fws(pick(0, 255), b);

        switch (pick(0, 5)) {
        case 0: // whole
            break;
        case 1: // cut anywhere
            // Both extremes can occur: an empty file and one left whole.
            file.truncate(pick(0, int(file.size())));
            break;
        case 2: // a few bytes overwritten, the declared length aside (the
                // yardstick would allocate whatever it says)
            for (int i = pick(1, 4); i > 0 && !file.isEmpty(); --i) {
                // The emptiness check in the loop keeps the upper bound here from becoming -1. A
                // pick that falls in bytes 4 to 7 is dropped, so a round may change fewer bytes
                // than it drew.
                const int at = pick(0, int(file.size()) - 1);
                if (at < 4 || at > 7)
                    file[at] = static_cast<char>(pick(0, 255));
            }
            break;
        case 3: { // declared length anywhere up to 1 MiB
            // The limit of 1 MiB also bounds what the full inflation has to allocate in a round.
            const QByteArray len = le32(static_cast<std::uint32_t>(pick(0, 1 << 20)));
            file.replace(4, 4, len);
            break;
        }
        case 4: // declared length near the body's real end
            // The declared end falls anywhere from the start of the body to four bytes past it,
            // which covers ends inside the rectangle, the rate and the count.
            file.replace(4, 4, le32(static_cast<std::uint32_t>(8 + pick(0, int(b.size()) + 4))));
            break;
        case 5: // garbage after the header
            // In a compressed file, a start at 8 or 9 hits the zlib header itself, while 10 to 12
            // leaves that intact and breaks the deflate data.
            for (qsizetype i = pick(8, 12); i < file.size(); ++i)
                file[i] = static_cast<char>(pick(0, 255));
            break;
        }
        // ASSERT stops at the first disagreement, and the message carries the round and the first
        // 64 bytes, enough to see the header that caused it.
        ASSERT_EQ(readBytes(file), referenceSwfInfo(file))
            << "round " << round << " file " << file.left(64).toHex().toStdString();
    }
}

} // namespace
