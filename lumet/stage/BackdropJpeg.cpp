// SPDX-License-Identifier: GPL-3.0-or-later
#include "lumet/stage/BackdropJpeg.h"

#include "shared/Errors.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryFile>

#include <turbojpeg.h>

#include <filesystem>
#include <memory>
#include <system_error>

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

    // A fresh name of our own (made exclusively, so nothing planted there is
    // opened), renamed over `path`: the rename replaces whatever stands at
    // `path`, a link included, and never writes through a link to its
    // target. (QSaveFile would follow a link at `path`.)
    QTemporaryFile file(QFileInfo(path).absolutePath() + QStringLiteral("/.bg-XXXXXX"));
    if (!file.open() ||
        file.write(reinterpret_cast<const char*>(jpeg.get()), static_cast<qint64>(size)) !=
            static_cast<qint64>(size) ||
        !file.flush())
        throw EFCreateError(path);
    file.close();
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(file.fileName()).toStdString(),
                            QFile::encodeName(path).toStdString(), error);
    if (error)
        throw EFCreateError(path); // the temporary file goes with `file`
    file.setAutoRemove(false);
}
