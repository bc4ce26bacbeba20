// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QFile;

// Files the programs read on their one thread: a FIFO, a device or a socket
// in a file's place would hold an open or a read for ever, so only a regular
// file is ever opened, and the open itself cannot wait (O_NONBLOCK; the
// check is made on what was opened, so a file swapped in between is caught).

// Opens `path` read-only into `file` when it is a regular file. On failure
// `file` stays closed and `reason`, when given, holds why, in the system's
// words ("Permission denied", "Is a directory", ...).
bool openRegularFile(QFile& file, const QString& path, QString* reason = nullptr);

// The same as a plain descriptor (O_RDONLY | O_CLOEXEC), -1 on failure with
// errno set: EISDIR for a folder, ENXIO for any other kind of file.
int openRegularFileDescriptor(const QString& path);

// Whether `path` names a regular file (links followed), found without opening
// it; for code that hands the path on to a library that opens it itself.
bool isRegularFile(const QString& path);

// The reason openRegularFileDescriptor gave for `error`.
QString regularFileError(int error);
