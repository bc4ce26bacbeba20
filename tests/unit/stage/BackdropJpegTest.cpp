// SPDX-License-Identifier: GPL-3.0-or-later
#include "lumet/stage/BackdropJpeg.h"
#include "shared/Errors.h"
#include "support/ImageCompare.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cmath>

namespace {

// A desktop-like picture with colour detail at the pixel level, where
// subsampled colour would smear.
QImage detailedPicture()
{
    // Odd and even pixels alternate between red and a blue-green that shifts across the picture,
    // so any two neighbours differ strongly in colour. The even pixel at (0, 0) is (20, 60, 200)
    // and the one at (63, 47) is (20, 154, 74), so all channels stay within 0 to 255.
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y,
                           (x + y) % 2 ? qRgb(220, 30, 40) : qRgb(20, 60 + 2 * y, 200 - 2 * x));
    return image;
}

TEST(BackdropJpeg, fullColourResolutionAtTopQuality)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("_bg.tmp"));
    const QImage picture = detailedPicture();
    SaveBackdropJpeg(picture, path);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Not const, because the header call takes a pointer to writable bytes.
    QByteArray jpeg = file.readAll();
    tjhandle decoder = tjInitDecompress();
    int width = 0, height = 0, subsampling = -1, colourspace = -1;
    ASSERT_EQ(tjDecompressHeader3(decoder, reinterpret_cast<unsigned char*>(jpeg.data()),
                                  static_cast<unsigned long>(jpeg.size()), &width, &height,
                                  &subsampling, &colourspace),
              0);
    tjDestroy(decoder);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    // 4:4:4 stores colour for every pixel. This reads the setting from the file itself; the
    // comparison below checks its effect on the picture.
    EXPECT_EQ(subsampling, TJSAMP_444);

    // The format is named because the suffix .tmp does not tell it.
    const QImage back(path, "JPEG");
    ASSERT_FALSE(back.isNull());
    // Subsampled colour gives well under 30 dB on this picture.
    EXPECT_GT(psnr(picture, back.convertToFormat(QImage::Format_RGB32)), 40.0);
}

TEST(BackdropJpeg, replacesThePreviousPicture)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("_bg.tmp"));
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    // Differs from the first picture in size, colour and pixel format, so remains of the old file
    // would show, and a source with an alpha channel is covered too.
    QImage wide(30, 10, QImage::Format_ARGB32);
    wide.fill(Qt::green);
    SaveBackdropJpeg(red, path);
    SaveBackdropJpeg(wide, path);
    const QImage back(path, "JPEG");
    EXPECT_EQ(back.size(), QSize(30, 10));
    // JPEG is lossy, so the green is checked against a limit instead of exactly 255.
    EXPECT_GT(qGreen(back.pixel(15, 5)), 240);
}

TEST(BackdropJpeg, unwritablePlaceOrNoPictureRaisesTheCreateError)
{
    QTemporaryDir dir;
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // The parent folders do not exist, so the file cannot be created there.
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/_bg.tmp"));
    try {
        SaveBackdropJpeg(picture, missing);
        // Reached only when nothing was thrown. The try block is used instead of EXPECT_THROW
        // because the message must also name the path.
        FAIL() << "no error";
    } catch (const EFCreateError& e) {
        EXPECT_TRUE(e.message().contains(missing)) << e.message().toStdString();
    }
    // A null picture and an empty path raise the same type as a file that cannot be created, so
    // callers need just one handler.
    EXPECT_THROW(SaveBackdropJpeg(QImage(), dir.filePath(QStringLiteral("x"))), EFCreateError);
    EXPECT_THROW(SaveBackdropJpeg(picture, QString()), EFCreateError);
}

} // namespace
