// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shared/Swfinf.h"

#include <QByteArray>

// The header reading done the plain way, as a yardstick for the real reader:
// the whole file in memory, a compressed body inflated in full with zlib's
// one-shot uncompress into a zero-filled buffer of the declared length.
TSwfInfo referenceSwfInfo(const QByteArray& file);
