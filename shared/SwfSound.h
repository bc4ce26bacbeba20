// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QIODevice;

// Whether an SWF movie may ever make a sound. False only when the whole movie
// reads cleanly and holds no sound of its own and nothing that could start,
// fetch or make one: no sound tag, no script (in a frame, a sprite, a button
// or a placed clip's event handlers) but frame actions that only move a
// timeline (stop, play, go to a frame), and no symbols imported from another
// movie. Everything else may sound: not a movie, an LZMA-packed one, one
// damaged or cut short, one too large to read through quickly (more than
// kMaxScannedSwfBytes unpacked).
bool SwfMaySound(QIODevice& device);

// The same for the file at `path`; true when it cannot be opened.
bool SwfMaySound(const QString& path);

inline constexpr qint64 kMaxScannedSwfBytes = qint64{32} << 20;
