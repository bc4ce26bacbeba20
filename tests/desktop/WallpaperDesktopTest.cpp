// SPDX-License-Identifier: GPL-3.0-or-later
// A new wallpaper set as the user sets it on each desktop (xfconf on Xfce,
// gsettings on MATE, hsetroot elsewhere) shows around the character, on a
// copied backdrop and on a translucent stage.
#include "support/CaseName.h"
#include "support/DesktopSession.h"
#include "support/LumetDesktopFixture.h"

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <iostream>

namespace {

using Desktop = DesktopSession::Desktop;

// Where the built-in character first stands on the 1024 x 768 screen, and a
// corner of it that the movie leaves to the backdrop.
const QRect kStage(QPoint(1024 - 160 - 50, 50), kDefaultMovie.size);
const QRect kCorner(kStage.topLeft() + QPoint(2, 2), QSize(12, 12));

struct WallpaperCase
{
    const char* what;
    Desktop desktop;
    bool compositing;
};

void PrintTo(const WallpaperCase& c, std::ostream* os)
{
    *os << c.what;
}

DesktopSession::Options optionsFor(const WallpaperCase& c)
{
    DesktopSession::Options options;
    options.desktop = c.desktop;
    options.compositing = c.compositing;
    return options;
}

// lumet on one desktop, and the wallpaper set as its user sets it.
class WallpaperFixture : public LumetDesktopFixture
{
protected:
    explicit WallpaperFixture(const DesktopSession::Options& options)
        : LumetDesktopFixture(options), m_kind(options.desktop)
    {
    }

    QString picture(const QColor& colour)
    {
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(colour);
        const QString file = m_desktop.root() + QStringLiteral("/%1.png").arg(colour.name().mid(1));
        return image.save(file) ? file : QString();
    }

    // Sets the wallpaper the way this desktop's user does.
    bool setWallpaper(const QColor& colour)
    {
        const QString file = picture(colour);
        if (file.isEmpty())
            return false;
        switch (m_kind) {
        case Desktop::Xfce: {
            const QString workspace = QStringLiteral("/backdrop/screen0/monitorscreen/workspace0/");
            return xfconf(workspace + QStringLiteral("image-style"), QStringLiteral("int"),
                          QStringLiteral("3")) &&
                   xfconf(workspace + QStringLiteral("last-image"), QStringLiteral("string"), file);
        }
        case Desktop::Mate:
            return m_desktop.runTool(QStringLiteral("gsettings"),
                                     {QStringLiteral("set"), QStringLiteral("org.mate.background"),
                                      QStringLiteral("picture-options"),
                                      QStringLiteral("stretched")}) == 0 &&
                   m_desktop.runTool(QStringLiteral("gsettings"),
                                     {QStringLiteral("set"), QStringLiteral("org.mate.background"),
                                      QStringLiteral("picture-filename"), file}) == 0;
        case Desktop::Openbox:
            return m_desktop.runTool(QStringLiteral("hsetroot"),
                                     {QStringLiteral("-solid"), colour.name()}) == 0;
        }
        return false;
    }

    bool xfconf(const QString& property, const QString& type, const QString& value)
    {
        return m_desktop.runTool(QStringLiteral("xfconf-query"),
                                 {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"),
                                  QStringLiteral("-p"), property, QStringLiteral("-n"),
                                  QStringLiteral("-t"), type, QStringLiteral("-s"), value}) == 0;
    }

    bool cornerIs(const QColor& colour)
    {
        return pixelsOf(kCorner, colour, 24) == kCorner.width() * kCorner.height();
    }

    // Waits for `colour` around the character; prints how long it took.
    bool waitForCorner(const QColor& colour, const char* what)
    {
        QElapsedTimer took;
        took.start();
        const bool shown = m_desktop.waitUntil([&] { return cornerIs(colour); }, 60000, 100);
        std::cout << what << ": " << (shown ? took.elapsed() : -1) << " ms\n";
        return shown;
    }

    // lumet up with the first picture around the character.
    void startWith(const QColor& colour)
    {
        ASSERT_TRUE(setWallpaper(colour));
        ASSERT_TRUE(startLumet());
        ASSERT_TRUE(waitForMovieDrawn(kStage, kDefaultMovie)) << describeStage(lumetPid());
        ASSERT_TRUE(waitForCorner(colour, "first wallpaper"));
    }

private:
    Desktop m_kind;
};

class WallpaperFollowed : public WallpaperFixture,
                          public ::testing::WithParamInterface<WallpaperCase>
{
protected:
    WallpaperFollowed() : WallpaperFixture(optionsFor(GetParam())) {}
};

class QuickWallpapers : public WallpaperFixture
{
protected:
    QuickWallpapers() : WallpaperFixture(DesktopSession::Options{}) {}
};

const QColor kFirst(0xc0, 0x30, 0x30);
const QColor kSecond(0x30, 0xa0, 0x40);
const QColor kThird(0x30, 0x40, 0xc0);

TEST_P(WallpaperFollowed, newWallpaperShowsAroundTheCharacter)
{
    startWith(kFirst);
    if (HasFatalFailure())
        return;

    ASSERT_TRUE(setWallpaper(kSecond));
    EXPECT_TRUE(waitForCorner(kSecond, "second wallpaper"));
    EXPECT_TRUE(waitForMovieDrawn(kStage, kDefaultMovie));
}

// hsetroot alternates between two pixmaps: the third picture comes with the
// first one's id, told a moment after the second, before the watch has
// looked. The stage ends on the third.
TEST_F(QuickWallpapers, twoHsetrootChangesApartEndOnTheLastPicture)
{
    startWith(kFirst);
    if (HasFatalFailure())
        return;

    ASSERT_TRUE(setWallpaper(kSecond));
    QElapsedTimer gap;
    gap.start();
    m_desktop.waitUntil([&] { return gap.elapsed() >= 300; }, 1000, 20); // the user's pace
    ASSERT_TRUE(setWallpaper(kThird));
    EXPECT_TRUE(waitForCorner(kThird, "third wallpaper"));
    EXPECT_TRUE(waitForMovieDrawn(kStage, kDefaultMovie));
}

INSTANTIATE_TEST_SUITE_P(Desktops, WallpaperFollowed,
                         ::testing::Values(WallpaperCase{"XfceCopied", Desktop::Xfce, false},
                                           WallpaperCase{"XfceTranslucent", Desktop::Xfce, true},
                                           WallpaperCase{"MateCopied", Desktop::Mate, false},
                                           WallpaperCase{"MateTranslucent", Desktop::Mate, true},
                                           WallpaperCase{"OpenboxHsetroot", Desktop::Openbox,
                                                         false}),
                         caseName<WallpaperCase>);

} // namespace
