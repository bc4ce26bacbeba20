// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

class QIODevice;

// What the fixed header of an SWF movie says. Every field is zero until read.
struct TSwfInfo
{
    enum : std::int32_t
    {
        StatusUncompressed = 1,  // "FWS"
        StatusCompressed = 2,    // "CWS"
        StatusNotSwf = 0,        // neither signature
        StatusUnpackFailed = -1, // the compressed body cannot be unpacked
        StatusBadRectangle = -2, // the frame rectangle cannot be read
        StatusEmptyFrame = -3,   // Width or Height below 1
    };

    std::int32_t Status = 0;
    std::int32_t FileLength = 0; // uncompressed length of the whole file, header included
    std::int32_t Version = 0;
    std::int32_t XMin = 0; // frame rectangle in pixels (twips / 20, toward zero)
    std::int32_t XMax = 0;
    std::int32_t YMin = 0;
    std::int32_t YMax = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t FrameRate = 0; // whole frames per second
    std::int32_t FrameCount = 0;

    friend bool operator==(const TSwfInfo&, const TSwfInfo&) = default;
};

// Reads the header of the SWF file at `path`. Only the bytes the header needs
// are read; a compressed body is inflated only as far as the frame rectangle,
// rate and count reach, whatever length the header declares. A damaged or
// cut-short body reads as its unpacked prefix followed by zeros.
// Throws EFOpenError naming `path` when the file cannot be opened or read.
TSwfInfo GetSwfInfo(const QString& path);

// The same reading from an open device, from its current position. `name` is
// what a read error names (EFOpenError).
TSwfInfo readSwfInfo(QIODevice& device, const QString& name);
