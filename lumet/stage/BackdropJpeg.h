// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QImage;

// Saves `image` as a JPEG of quality 100 with full colour resolution (no
// chroma subsampling), replacing the file at `path` as a whole: a reader
// sees the old picture or the new one, never a part. A link at `path` is
// replaced, never written through. The folder must be one that only this
// user can write to. Subsampled colour shows
// as a seam around the stage, which is why Qt's own writer is not used.
// Throws EFCreateError naming `path` when the file cannot be written or the
// image is empty.
void SaveBackdropJpeg(const QImage& image, const QString& path);
