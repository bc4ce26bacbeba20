// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextListFile.h"

#include "platform/x11/RegularFile.h"
#include "shared/Errors.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

QStringList splitTextList(QByteArrayView bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes = bytes.first(nul);
    // A byte-order mark is not part of the format, but a list touched by an
    // editor that adds one must not get a garbled first entry.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);

    // Decoded in one piece with any further mark kept as text: a decoder that
    // skips an initial mark per line would change lines that start with one.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(bytes);

    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.sliced(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < size && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(text.sliced(start));
    return lines;
}

QByteArray joinTextList(const QStringList& lines)
{
    QByteArray out;
    for (const QString& line : lines) {
        out += line.toUtf8();
        out += "\r\n";
    }
    return out;
}

QStringList LoadTextList(const QString& path)
{
    QFile file;
    // A folder, a FIFO or a device in the list's place is a list that cannot
    // be opened: reading one could wait for ever.
    if (!openRegularFile(file, path))
        throw EFOpenError(path);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EFOpenError(path);
    return splitTextList(bytes);
}

void SaveTextList(const QString& path, const QStringList& lines)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EFCreateError(path);
    const QByteArray bytes = joinTextList(lines);
    // commit() does not notice when flushing its buffer fails (disk full,
    // quota) and would put a cut-off list in place, so flush and check first.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        throw EFCreateError(path);
    }
    if (!file.commit())
        throw EFCreateError(path);
}
