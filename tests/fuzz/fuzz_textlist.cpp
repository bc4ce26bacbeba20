// SPDX-License-Identifier: GPL-3.0-or-later
// Splitting of text-list files: any bytes give lines without break or NUL
// characters, and writing those lines back reads back the same lines.
#include "shared/TextListFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList lines = splitTextList(bytes);

    for (const QString& line : lines) {
        if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')) ||
            line.contains(QChar(0)))
            std::abort();
    }

    // A first line that itself starts with a byte-order mark would lose it on
    // reading back, like the mark of the file; nothing else may change.
    if (!lines.isEmpty() && lines.constFirst().startsWith(QChar(0xFEFF)))
        return 0;
    if (splitTextList(joinTextList(lines)) != lines)
        std::abort();
    return 0;
}
