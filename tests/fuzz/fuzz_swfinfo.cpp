// SPDX-License-Identifier: GPL-3.0-or-later
// Any byte string gives a record, never a crash or a read past the end, and
// the same record as inflating the whole body would; the check whether the
// movie may sound walks its tags without a crash or a read past the end too.
#include "shared/SwfSound.h"
#include "shared/Swfinf.h"
#include "tests/support/SwfReference.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const TSwfInfo got = readSwfInfo(buffer, QStringLiteral("fuzz"));
    buffer.seek(0);
    const bool maySound = SwfMaySound(buffer);
    if (!maySound && got.Status == TSwfInfo::StatusNotSwf)
        std::abort(); // only a movie may be silent

    if (got.Status < -3 || got.Status > 2)
        std::abort();
    if (got.Status == 0 && !(got == TSwfInfo{}))
        std::abort();
    if (got.Width != got.XMax - got.XMin || got.Height != got.YMax - got.YMin)
        std::abort();

    // The yardstick allocates the declared length; keep it to what fits.
    const bool compressed = size >= 3 && data[0] == 'C' && data[1] == 'W' && data[2] == 'S';
    const std::uint32_t declared = static_cast<std::uint32_t>(got.FileLength);
    if (!compressed || declared <= 1024u * 1024) {
        if (!(got == referenceSwfInfo(bytes)))
            std::abort();
    }
    return 0;
}
