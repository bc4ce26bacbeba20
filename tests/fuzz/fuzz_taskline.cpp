// SPDX-License-Identifier: GPL-3.0-or-later
// The task line's field reader on any line: every field number gives a value,
// nothing is read past the line's end, and the nine fields written back
// (escaped) read back the same.
#include "lumet/tasks/TaskLine.h"

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString decoded =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // A buffer of exactly the line's length, so that the sanitizer sees any
    // read beyond its end.
    const auto length = static_cast<std::size_t>(decoded.size());
    const std::unique_ptr<char16_t[]> buffer(new char16_t[length ? length : 1]);
    std::memcpy(buffer.get(), decoded.utf16(), length * sizeof(char16_t));
    const QStringView line(buffer.get(), static_cast<qsizetype>(length));

    QStringList written;
    for (int field = -1; field <= TaskField::Count + 1; ++field) {
        const QString value = ReadTaskField(line, field);
        if (field < 1 || field > TaskField::Count) {
            if (!value.isEmpty())
                std::abort();
            continue;
        }
        if (value.size() > line.size())
            std::abort();
        written.append(EscapeTaskText(value));
    }

    const QString rewritten = JoinTaskFields(written);
    if (rewritten.contains(QLatin1Char('\r')) || rewritten.contains(QLatin1Char('\n')))
        std::abort(); // a written line must stay one line of the file
    for (int field = 1; field <= TaskField::Count; ++field) {
        if (ReadTaskField(rewritten, field) != ReadTaskField(line, field))
            std::abort();
    }
    (void)TaskNumber(line);
    return 0;
}
