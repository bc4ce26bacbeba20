// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// Text-list files ("ScreenSaver.lit", "Tasks.lit"): UTF-8 without byte-order
// mark, one entry per line.

// Reads the lines of `path`. Lines break at CR, LF and CR LF; a NUL ends the
// text; a line break at the very end adds no entry; an empty line is an entry.
// Throws EFOpenError when the file cannot be opened.
QStringList LoadTextList(const QString& path);

// Replaces `path` with `lines`, each followed by CR LF (the last one too); an
// empty list gives a zero-length file. The old file stays intact until the new
// one is complete. Throws EFCreateError when the file cannot be written.
void SaveTextList(const QString& path, const QStringList& lines);

// The line splitting of LoadTextList on bytes already read: the same rules,
// and a leading UTF-8 byte-order mark is dropped (editors add one).
QStringList splitTextList(QByteArrayView bytes);

// The bytes SaveTextList writes for `lines`.
QByteArray joinTextList(const QStringList& lines);
