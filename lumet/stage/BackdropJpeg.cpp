// SPDX-License-Identifier: GPL-3.0-or-later
#include "lumet/stage/BackdropJpeg.h"

#include "shared/Errors.h"

#include <QImage>
#include <QSaveFile>

#include <turbojpeg.h>

#include <memory>

namespace {

struct CompressorDeleter
{
    void operator()(void* handle) const { tjDestroy(handle); }
};
struct BufferDeleter
{
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

} // namespace

void SaveBackdropJpeg(const QImage& image, const QString& path)
{
    if (image.isNull() || path.isEmpty())
        throw EFCreateError(path);
    // RGB32 holds each pixel as one 0xffRRGGBB word: bytes B, G, R, X in
    // memory on the little-endian machines this runs on, big-endian below.
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    const int format = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? TJPF_BGRX : TJPF_XRGB;

    std::unique_ptr<void, CompressorDeleter> compressor(tjInitCompress());
    if (!compressor)
        throw EFCreateError(path);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int failed = tjCompress2(compressor.get(), pixels.constBits(), pixels.width(),
                                   static_cast<int>(pixels.bytesPerLine()), pixels.height(), format,
                                   &out, &size, TJSAMP_444, 100, TJFLAG_ACCURATEDCT);
    std::unique_ptr<unsigned char, BufferDeleter> jpeg(out);
    if (failed != 0 || !jpeg)
        throw EFCreateError(path);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(jpeg.get()), static_cast<qint64>(size)) !=
            static_cast<qint64>(size) ||
        !file.commit())
        throw EFCreateError(path);
}
