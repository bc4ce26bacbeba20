// SPDX-License-Identifier: GPL-3.0-or-later
// lumet and nimbra on the Wayland desktops people run: KDE Plasma and GNOME
// (bare, and with the usual tray extension), headless, the programs through
// XWayland, driven through each compositor's own input and checked on its own
// screenshots (support/WaylandDesktop).
#include "support/WaylandDesktop.h"
#include "support/ExportedMenu.h"
#include "support/LumetDesktopFixture.h"
#include "support/LumetSettingsFile.h"

#include "shared/DataFolder.h"
#include "shared/TextListFile.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <optional>

namespace {

using Kind = WaylandDesktop::Kind;
using Window = WaylandDesktop::Window;

const QString Lumet = QStringLiteral(LUMET_APP_DIR "/lumet");
const QString Nimbra = QStringLiteral(LUMET_APP_DIR "/nimbra");
const QPoint kCorner(300, 200); // where the stage is stored to stand
const QStringList kTrayCaptions = {
    QStringLiteral("About ..."),        QStringLiteral("Lumet Files"),
    QStringLiteral("Hide Lumet"),       QStringLiteral("Start Screen Saver"),
    QStringLiteral("Start Task Timer"), QStringLiteral("Date and Time ..."),
    QStringLiteral("Options ..."),      QStringLiteral("Exit")};
// The web engine's first frame on a loaded machine.
constexpr int FirstFrameMs = 90000;

// The program icon's two fills (lumet.svg), as a panel draws them.
bool iconColour(QRgb p)
{
    const auto near = [p](int r, int g, int b) {
        return std::abs(qRed(p) - r) < 24 && std::abs(qGreen(p) - g) < 24 &&
               std::abs(qBlue(p) - b) < 24;
    };
    return near(0xf5, 0xa0, 0x00) || near(0xff, 0xc9, 0x3c);
}

// The box of the icon's pixels in `area` of `shot`; empty when fewer than
// `least` are there.
QRect iconIn(const QImage& shot, const QRect& area, int least = 20)
{
    QRect box;
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (iconColour(shot.pixel(x, y))) {
                box |= QRect(x, y, 1, 1);
                ++count;
            }
    return count >= least ? box : QRect();
}

int pixelsLike(const QImage& shot, const QRect& area, const QColor& colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            count += std::abs(c.red() - colour.red()) < 16 &&
                     std::abs(c.green() - colour.green()) < 16 &&
                     std::abs(c.blue() - colour.blue()) < 16;
        }
    return count;
}

class WaylandLumet : public ::testing::TestWithParam<Kind>
{
protected:
    void SetUp() override
    {
        m_desktop = std::make_unique<WaylandDesktop>(GetParam());
        // A desktop that cannot start here is a failure, never a skip.
        ASSERT_TRUE(m_desktop->start()) << m_desktop->lastError().toStdString() << " (logs in "
                                        << m_desktop->root().toStdString() << ")";
    }

    void TearDown() override
    {
        if (HasFailure() && m_desktop) {
            std::cerr << "screenshot: "
                      << m_desktop->saveScreenshot(QStringLiteral("failure")).toStdString() << "\n";
            for (QProcess* p : {m_lumet, m_nimbra})
                if (p)
                    std::cerr << "output:\n" << m_desktop->programLog(p).toStdString() << "\n";
        }
        m_desktop.reset();
    }

    LumetSettingsFile settings() const
    {
        return LumetSettingsFile(m_desktop->configHome() + QStringLiteral("/Orvane/registry.reg"));
    }

    // lumet with the default character stored at kCorner, and `values`. On
    // bare GNOME it starts with its no-tray message, which is closed unless
    // the test looks at it.
    QProcess* startLumet(const QByteArray& values = {}, bool keepMessage = false)
    {
        settings().write(QStringLiteral(LUMET_APP_DIR "/"),
                         LumetSettingsFile::valueLine("Left", kCorner.x()) +
                             LumetSettingsFile::valueLine("Top", kCorner.y()) + values);
        m_lumet = m_desktop->startProgram(Lumet);
        EXPECT_NE(m_lumet, nullptr) << m_desktop->lastError().toStdString();
        if (m_lumet && GetParam() == Kind::Gnome && !keepMessage) {
            EXPECT_TRUE(
                m_desktop->waitUntil([&] { return messageBox().has_value(); }, FirstFrameMs))
                << "no message at start";
            EXPECT_TRUE(m_desktop->waitUntil(
                [&] {
                    return !messageBox() || (m_desktop->key(QStringLiteral("Return")) && false);
                },
                30000, 1000))
                << "OK did not close the message";
        }
        return m_lumet;
    }

    std::optional<Window> messageBox() const
    {
        for (const Window& w : m_desktop->windowsOf(m_lumet->processId()))
            if (w.viewable && w.name == QLatin1String("Lumet") &&
                !w.windowType.contains(QStringLiteral("_NET_WM_WINDOW_TYPE_DESKTOP")))
                return w;
        return std::nullopt;
    }

    std::optional<Window> stage() const
    {
        if (!m_lumet)
            return std::nullopt;
        for (const Window& w : m_desktop->windowsOf(m_lumet->processId()))
            if (w.viewable && w.geometry.size() == kDefaultMovie.size)
                return w;
        return std::nullopt;
    }

    // Waits for the character drawn at its place on the compositor's own
    // screenshot.
    bool waitForCharacter(QImage* shot = nullptr)
    {
        const QRect area(kCorner, kDefaultMovie.size);
        return m_desktop->waitUntil(
            [&] {
                const QImage s = m_desktop->screenshot();
                if (shot)
                    *shot = s;
                return !s.isNull() && pixelsLike(s, area, kDefaultMovie.body) > 1500;
            },
            FirstFrameMs, 500);
    }

    void prepareNimbra(const QByteArray& password = {});
    bool covered(const QRect& except = {});
    void startCovering();
    std::optional<Window> prompt() const;
    std::optional<Window> openPrompt();
    void type(const QStringList& keys);

    std::unique_ptr<WaylandDesktop> m_desktop;
    QProcess* m_lumet = nullptr;
    QProcess* m_nimbra = nullptr;
};

std::string kindName(const ::testing::TestParamInfo<Kind>& info)
{
    return WaylandDesktop::kindName(info.param).toStdString();
}

// --- The stage on each desktop ---

TEST_P(WaylandLumet, stageStandsAtItsPlaceOnTheDesktopLayerBelowWindows)
{
    ASSERT_NE(startLumet(), nullptr);
    ASSERT_TRUE(waitForCharacter());
    const std::optional<Window> s = stage();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->geometry.topLeft(), kCorner);
    // Kept out of the taskbar, the pager and the switchers: the states as
    // the window manager holds them once the window is mapped.
    EXPECT_TRUE(s->windowType.contains(QStringLiteral("_NET_WM_WINDOW_TYPE_DESKTOP")))
        << s->windowType.join(QLatin1Char(' ')).toStdString();
    for (const char* state : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
        EXPECT_TRUE(s->netWmState.contains(QLatin1String(state)))
            << s->netWmState.join(QLatin1Char(' ')).toStdString();

    // An ordinary window over the whole screen hides the character.
    QProcess* window = m_desktop->startProgram(
        QStringLiteral("xmessage"),
        {QStringLiteral("-geometry"), QStringLiteral("1280x800+0+0"), QStringLiteral("over")});
    ASSERT_NE(window, nullptr);
    const QRect area(kCorner, kDefaultMovie.size);
    EXPECT_TRUE(m_desktop->waitUntil(
        [&] {
            const QImage shot = m_desktop->screenshot();
            return !shot.isNull() && pixelsLike(shot, area, kDefaultMovie.body) < 50;
        },
        30000, 500))
        << "the character shows over an ordinary window";
    m_desktop->stopProgram(window);
    EXPECT_TRUE(waitForCharacter()) << "the character did not come back";
}

// Clicks on the empty desktop (the shell's own desktop surface) leave the
// character above it.
TEST_P(WaylandLumet, clicksOnTheDesktopLeaveTheCharacterAboveIt)
{
    ASSERT_NE(startLumet(), nullptr);
    ASSERT_TRUE(waitForCharacter());
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(m_desktop->click(QPoint(900, 400)));
    EXPECT_TRUE(waitForCharacter()) << "a click on the desktop hid the character";
}

TEST_P(WaylandLumet, wallpaperSetThroughTheDesktopsSettingsShowsAroundTheCharacter)
{
    ASSERT_NE(startLumet(), nullptr);
    ASSERT_TRUE(waitForCharacter());

    const QColor paper(0xc0, 0x30, 0x60);
    const QString file = m_desktop->root() + QStringLiteral("/paper.png");
    QImage image(m_desktop->screenSize(), QImage::Format_RGB32);
    image.fill(paper);
    ASSERT_TRUE(image.save(file));
    if (GetParam() == Kind::Plasma)
        ASSERT_EQ(m_desktop->runTool(QStringLiteral("plasma-apply-wallpaperimage"), {file}), 0);
    else
        ASSERT_EQ(m_desktop->runTool(
                      QStringLiteral("gsettings"),
                      {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.background"),
                       QStringLiteral("picture-uri"), QStringLiteral("file://") + file}),
                  0);
    // Around the character (its stage's top and sides), the new paper.
    const QRect area(kCorner, kDefaultMovie.size);
    const QRect edges[] = {QRect(area.topLeft(), QSize(area.width(), 6)),
                           QRect(area.topLeft(), QSize(6, area.height())),
                           QRect(area.topRight() - QPoint(5, 0), QSize(6, area.height()))};
    QImage shot;
    EXPECT_TRUE(m_desktop->waitUntil(
        [&] {
            shot = m_desktop->screenshot();
            if (shot.isNull())
                return false;
            for (const QRect& e : edges)
                if (pixelsLike(shot, e, paper) < e.width() * e.height() * 9 / 10)
                    return false;
            return pixelsLike(shot, area, kDefaultMovie.body) > 1500;
        },
        5000, 250))
        << "the new wallpaper did not show around the character within 5 s";
}

// The screen saver with one (empty) movie in its list, and `password` to
// end it when one is given.
void WaylandLumet::prepareNimbra(const QByteArray& password)
{
    const QString movies = m_desktop->root() + QStringLiteral("/movies/");
    ASSERT_TRUE(QDir().mkpath(movies));
    QFile movie(movies + QStringLiteral("A.swf"));
    ASSERT_TRUE(movie.open(QIODevice::WriteOnly));
    movie.close();
    const DataFolder data(m_desktop->dataHome() + QStringLiteral("/Lumet"));
    ASSERT_TRUE(data.make());
    SaveTextList(data.movieListFile(), {movies + QStringLiteral("A.swf")});
    QByteArray values = "\"ScreenSaverFile\"=\"" + (movies + "A.swf").toUtf8() + "\"\r\n";
    if (!password.isEmpty())
        values += "\"ScreenPassword\"=\"" + password + "\"\r\n";
    settings().write(QStringLiteral(LUMET_APP_DIR "/"), values);
}

// Black over everything, the shell's own panel or top bar included; only
// `except` (the password prompt) may show.
bool WaylandLumet::covered(const QRect& except)
{
    const QImage shot = m_desktop->screenshot();
    if (shot.isNull())
        return false;
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4)
            if (!except.contains(x, y) && qGray(shot.pixel(x, y)) > 24)
                return false;
    return true;
}

void WaylandLumet::startCovering()
{
    m_nimbra = m_desktop->startProgram(Nimbra, {QStringLiteral("/s")});
    ASSERT_NE(m_nimbra, nullptr);
    ASSERT_TRUE(m_desktop->waitUntil([&] { return covered(); }, FirstFrameMs, 500))
        << "the screen is not covered";
    for (const Window& w : m_desktop->windowsOf(m_nimbra->processId())) {
        if (!w.viewable)
            continue;
        for (const char* state : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
            EXPECT_TRUE(w.netWmState.contains(QLatin1String(state)))
                << w.netWmState.join(QLatin1Char(' ')).toStdString();
    }
}

// The password prompt: unmanaged, as the covers are, and smaller.
std::optional<Window> WaylandLumet::prompt() const
{
    for (const Window& w : m_desktop->popupsOf(m_nimbra->processId()))
        if (w.name == QLatin1String("Restore Password") &&
            w.geometry.width() < m_desktop->screenSize().width())
            return w;
    return std::nullopt;
}

// Presses a letter until the prompt is up (keys in the first two seconds are
// ignored, and the web engine's start may hold the saver up for long).
std::optional<Window> WaylandLumet::openPrompt()
{
    std::optional<Window> p;
    m_desktop->waitUntil(
        [&] {
            p = prompt();
            return p || (m_desktop->key(QStringLiteral("a")) && false);
        },
        FirstFrameMs, 1000);
    return p;
}

void WaylandLumet::type(const QStringList& keys)
{
    for (const QString& k : keys)
        ASSERT_TRUE(m_desktop->key(k)) << k.toStdString();
}

TEST_P(WaylandLumet, nimbraCoversTheScreenAndEndsOnAKey)
{
    ASSERT_NO_FATAL_FAILURE(prepareNimbra());
    ASSERT_NO_FATAL_FAILURE(startCovering());

    // Keys in the first two seconds are ignored: pressed until one counts.
    EXPECT_TRUE(m_desktop->waitUntil(
        [&] {
            return m_nimbra->state() == QProcess::NotRunning ||
                   (m_desktop->key(QStringLiteral("a")) && false);
        },
        FirstFrameMs, 1000))
        << "a key did not end the screen saver";
}

// With an exit password, a key through the compositor brings up the prompt
// over the covers, which still hide the panel or top bar; a wrong password
// leaves the screen covered, the right one ends the saver.
// On the desktops with a tray, as people set them up (Plasma, GNOME with its
// tray extension).
class WaylandSaverPassword : public WaylandLumet
{
};

TEST_P(WaylandSaverPassword, nimbraWithAPasswordCoversThePanelAndOnlyTheRightPasswordEndsIt)
{
    ASSERT_NO_FATAL_FAILURE(prepareNimbra("pw"));
    ASSERT_NO_FATAL_FAILURE(startCovering());

    std::optional<Window> asked = openPrompt();
    ASSERT_TRUE(asked) << "no password prompt after a key";
    // Drawn over the covers, and nothing else shows.
    EXPECT_TRUE(m_desktop->waitUntil(
        [&] {
            const QImage shot = m_desktop->screenshot();
            const QRect r = asked->geometry;
            return !shot.isNull() && pixelsLike(shot, r, Qt::black) < r.width() * r.height() / 2 &&
                   covered(r);
        },
        30000, 500))
        << "the prompt does not show over the covers, or the desktop shows around it: "
        << m_desktop->saveScreenshot(QStringLiteral("prompt")).toStdString();
    const auto clear = {QStringLiteral("BackSpace"), QStringLiteral("BackSpace"),
                        QStringLiteral("BackSpace"), QStringLiteral("BackSpace")};
    ASSERT_NO_FATAL_FAILURE(type(clear));
    ASSERT_NO_FATAL_FAILURE(
        type({QStringLiteral("x"), QStringLiteral("w"), QStringLiteral("Return")}));
    ASSERT_TRUE(m_desktop->waitUntil([&] { return !prompt(); }, 30000))
        << "Return did not close the prompt";
    EXPECT_FALSE(
        m_desktop->waitUntil([&] { return m_nimbra->state() == QProcess::NotRunning; }, 3000))
        << "a wrong password ended the screen saver";
    EXPECT_TRUE(m_desktop->waitUntil([&] { return covered(); }, 30000, 500))
        << "a wrong password uncovered the screen";

    asked = openPrompt();
    ASSERT_TRUE(asked) << "no prompt again after a wrong password";
    ASSERT_NO_FATAL_FAILURE(type(clear));
    ASSERT_NO_FATAL_FAILURE(
        type({QStringLiteral("p"), QStringLiteral("w"), QStringLiteral("Return")}));
    EXPECT_TRUE(
        m_desktop->waitUntil([&] { return m_nimbra->state() == QProcess::NotRunning; }, 30000))
        << "the right password did not end the screen saver";
}

INSTANTIATE_TEST_SUITE_P(Desktops, WaylandSaverPassword,
                         ::testing::Values(Kind::Plasma, Kind::Gnome, Kind::GnomeWithTray),
                         kindName);

INSTANTIATE_TEST_SUITE_P(Desktops, WaylandLumet,
                         ::testing::Values(Kind::Plasma, Kind::Gnome, Kind::GnomeWithTray),
                         kindName);

// --- The tray icon in the desktop's own panel ---

class WaylandTray : public WaylandLumet
{
protected:
    // Where the desktop's tray lies: Plasma's panel at the bottom, GNOME's
    // top bar (the extension's icons sit at its right).
    QRect panel() const
    {
        const QSize s = m_desktop->screenSize();
        return GetParam() == Kind::Plasma ? QRect(0, s.height() - 44, s.width(), 44)
                                          : QRect(s.width() / 2, 0, s.width() / 2, 32);
    }

    // Right-clicks the icon; `menu` is the box of the pixels that changed
    // outside the panel and the character (whose frames change by
    // themselves), which lies against the icon (a menu placed elsewhere
    // would not).
    void openMenu(const QRect& icon, QRect* menu)
    {
        const QRect character(kCorner, kDefaultMovie.size);
        const QImage before = m_desktop->screenshot();
        ASSERT_FALSE(before.isNull());
        ASSERT_TRUE(m_desktop->click(icon.center(), Qt::RightButton));
        ASSERT_TRUE(m_desktop->waitUntil(
            [&] {
                const QImage shot = m_desktop->screenshot();
                if (shot.isNull())
                    return false;
                QRect changed;
                for (int y = 0; y < shot.height(); y += 2)
                    for (int x = 0; x < shot.width(); x += 2)
                        if (shot.pixel(x, y) != before.pixel(x, y) && !panel().contains(x, y) &&
                            !character.contains(x, y))
                            changed |= QRect(x, y, 2, 2);
                *menu = changed;
                return menu->width() > 80 && menu->height() > 120;
            },
            30000, 500))
            << "no menu opened";
    }

    std::optional<Window> aboutBox() const
    {
        for (const Window& w : m_desktop->windowsOf(m_lumet->processId()))
            if (w.viewable && w.name == QLatin1String("About"))
                return w;
        return std::nullopt;
    }

    // The exported menu's own items (the submenu's left out), as the panel
    // reads them on the session bus.
    bool everyItemEnabled(bool enabled)
    {
        const auto menu =
            readExportedMenu([&](const QString& program, const QStringList& args, QByteArray* out) {
                return m_desktop->runTool(program, args, out, 10000);
            });
        if (!menu)
            return false;
        QStringList labels;
        for (const ExportedMenuItem& item : *menu) {
            if (item.depth != 0 || item.label.isEmpty())
                continue;
            labels.append(item.label);
            if (item.enabled != enabled)
                return false;
        }
        return labels == kTrayCaptions;
    }
};

TEST_P(WaylandTray, trayIconAppearsInThePanel)
{
    const QImage before = m_desktop->screenshot();
    ASSERT_FALSE(before.isNull());
    ASSERT_TRUE(iconIn(before, panel(), 1).isNull()) << "the icon's colours are there already";
    ASSERT_NE(startLumet(), nullptr);
    QRect icon;
    EXPECT_TRUE(m_desktop->waitUntil(
        [&] {
            const QImage shot = m_desktop->screenshot();
            icon = shot.isNull() ? QRect() : iconIn(shot, panel());
            return !icon.isNull();
        },
        FirstFrameMs, 500))
        << "no icon appeared in the panel";
    EXPECT_LE(icon.width(), 48);
    EXPECT_LE(icon.height(), 48);
}

// The panel shows the menu the icon exports (Plasma and the GNOME extension
// draw it themselves), next to the icon; a command chosen there works, and
// while the About box it opened is up every item the panel reads from the
// bus is disabled, until the box is closed.
TEST_P(WaylandTray, rightClickOnTheIconOpensTheMenuThereAndACommandWorks)
{
    ASSERT_NE(startLumet(), nullptr);
    QRect icon;
    ASSERT_TRUE(m_desktop->waitUntil(
        [&] {
            const QImage shot = m_desktop->screenshot();
            icon = shot.isNull() ? QRect() : iconIn(shot, panel());
            return !icon.isNull();
        },
        FirstFrameMs, 500));
    ASSERT_TRUE(waitForCharacter());
    EXPECT_TRUE(m_desktop->waitUntil([&] { return everyItemEnabled(true); }))
        << "the exported menu is not the tray menu, all enabled";

    QRect menu;
    ASSERT_NO_FATAL_FAILURE(openMenu(icon, &menu));
    EXPECT_LT(std::abs(menu.center().x() - icon.center().x()), menu.width())
        << "the menu is away from the icon";
    const int gap =
        GetParam() == Kind::Plasma ? icon.top() - menu.bottom() : menu.top() - icon.bottom();
    EXPECT_LT(std::abs(gap), 40) << "the menu is away from the icon";

    // "About ...", the first item, by the keyboard: a modal step.
    for (const char* k : {"Down", "Return"})
        ASSERT_TRUE(m_desktop->shellKey(QLatin1String(k)));
    ASSERT_TRUE(m_desktop->waitUntil([&] { return aboutBox().has_value(); }, 30000))
        << "About ... opened no box";
    EXPECT_TRUE(m_desktop->waitUntil([&] { return everyItemEnabled(false); }))
        << "an item is enabled while the About box is up";
    ASSERT_TRUE(m_desktop->waitUntil(
        [&] { return !aboutBox() || (m_desktop->key(QStringLiteral("Escape")) && false); }, 30000,
        1000))
        << "Escape did not close the About box";
    EXPECT_TRUE(m_desktop->waitUntil([&] { return everyItemEnabled(true); }))
        << "the items are not enabled again after the About box";

    // "Hide Lumet", the menu's third item.
    ASSERT_NO_FATAL_FAILURE(openMenu(icon, &menu));
    for (const char* k : {"Down", "Down", "Down", "Return"})
        ASSERT_TRUE(m_desktop->shellKey(QLatin1String(k)));
    EXPECT_TRUE(m_desktop->waitUntil([&] { return !stage(); }, 30000)) << "Hide Lumet did not hide";
}

INSTANTIATE_TEST_SUITE_P(Desktops, WaylandTray,
                         ::testing::Values(Kind::Plasma, Kind::GnomeWithTray), kindName);

// --- GNOME's overview over the screen saver ---

class WaylandOverview : public WaylandLumet
{
protected:
    // The overview's picture below the top bar (whose clock moves on).
    QImage overview()
    {
        if (!m_desktop->waitUntil(
                [&] {
                    return m_desktop->overviewActive() ||
                           (m_desktop->key(QStringLiteral("Super")) && false);
                },
                30000, 1000))
            return {};
        // Its opening animation has ended once two pictures agree.
        QImage last;
        QImage shot;
        m_desktop->waitUntil(
            [&] {
                shot = m_desktop->screenshot().copy(0, 40, 1280, 760);
                const bool same = !shot.isNull() && shot == last;
                last = shot;
                return same;
            },
            30000, 300);
        return shot;
    }
};

// Super opens the shell's overview over the saver (its grab reaches only
// XWayland), but the cover is not a window there: neither among the
// workspace's windows nor in the dash.
TEST_P(WaylandOverview, superShowsNoSaverWindowInTheOverview)
{
    const QImage empty = overview();
    ASSERT_FALSE(empty.isNull()) << "Super did not open the overview";
    ASSERT_TRUE(m_desktop->waitUntil(
        [&] {
            return !m_desktop->overviewActive() ||
                   (m_desktop->key(QStringLiteral("Escape")) && false);
        },
        30000, 1000));

    ASSERT_NO_FATAL_FAILURE(prepareNimbra());
    m_nimbra = m_desktop->startProgram(Nimbra, {QStringLiteral("/s")});
    ASSERT_NE(m_nimbra, nullptr);
    ASSERT_TRUE(m_desktop->waitUntil([&] { return covered(); }, FirstFrameMs, 500));
    const QImage over = overview();
    ASSERT_FALSE(over.isNull()) << "Super did not open the overview over the saver";
    int differing = 0;
    for (int y = 0; y < over.height(); ++y)
        for (int x = 0; x < over.width(); ++x)
            differing += over.pixel(x, y) != empty.pixel(x, y);
    EXPECT_LT(differing, over.width() * over.height() / 200)
        << "the overview shows the saver: "
        << m_desktop->saveScreenshot(QStringLiteral("overview")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Desktops, WaylandOverview, ::testing::Values(Kind::Gnome), kindName);

// --- Bare GNOME: no tray at all ---

class WaylandNoTray : public WaylandLumet
{
protected:
    // "Hide Lumet" from the character's own menu (its third item): the
    // right click through the shell, the keys to the menu's grab.
    void hideThroughTheCharactersMenu()
    {
        const QPoint character = QRect(kCorner, kDefaultMovie.size).center();
        ASSERT_TRUE(m_desktop->waitUntil(
            [&] {
                if (m_desktop->popupsOf(m_lumet->processId()).empty())
                    m_desktop->click(character, Qt::RightButton);
                return !m_desktop->popupsOf(m_lumet->processId()).empty();
            },
            30000, 1000))
            << "a right click on the character opened no menu";
        ASSERT_EQ(m_desktop->runTool(QStringLiteral("xdotool"),
                                     {QStringLiteral("key"), QStringLiteral("Down"),
                                      QStringLiteral("Down"), QStringLiteral("Down"),
                                      QStringLiteral("Return")}),
                  0);
        ASSERT_TRUE(m_desktop->waitUntil([&] { return !stage(); })) << "Hide Lumet did not hide";
    }

    // A second start, which ends at once with 0.
    void startAgain()
    {
        QProcess* second = m_desktop->startProgram(Lumet);
        ASSERT_NE(second, nullptr);
        ASSERT_TRUE(m_desktop->waitUntil([&] { return second->state() == QProcess::NotRunning; }));
        EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second->exitCode(), 0);
    }

    bool extension(const char* method)
    {
        return m_desktop
            ->call(QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
                   QStringLiteral("org.gnome.Shell.Extensions"), QLatin1String(method),
                   {QStringLiteral("ubuntu-appindicators@ubuntu.com")})
            .toBool();
    }
};

TEST_P(WaylandNoTray, hiddenCharacterIsShownToldOnceAndBroughtBackByASecondStart)
{
    ASSERT_FALSE(m_desktop->trayHostRegistered());
    ASSERT_NE(startLumet("\"ShowLumet\"=dword:00000000\r\n", true), nullptr);
    ASSERT_TRUE(m_desktop->waitUntil([&] { return messageBox().has_value(); }, FirstFrameMs))
        << "no message at start";
    ASSERT_TRUE(waitForCharacter()) << "the stored hidden state was kept";
    // The message's OK, by the keyboard, through the shell.
    ASSERT_TRUE(m_desktop->waitUntil(
        [&] { return !messageBox() || (m_desktop->key(QStringLiteral("Return")) && false); }, 30000,
        1000))
        << "OK did not close the message";

    ASSERT_NO_FATAL_FAILURE(hideThroughTheCharactersMenu());
    ASSERT_NO_FATAL_FAILURE(startAgain());
    EXPECT_TRUE(waitForCharacter()) << "a second start did not bring the character back";
    EXPECT_FALSE(messageBox()) << "said more than once";
}

INSTANTIATE_TEST_SUITE_P(Desktops, WaylandNoTray, ::testing::Values(Kind::Gnome), kindName);

// A tray that comes after lumet (the panel or the extension starts later at
// login) gets the icon; once it has gone again, the no-tray rules hold.
TEST_P(WaylandNoTray, trayThatAppearsLaterGetsTheIconAndOneThatGoesLeavesTheRules)
{
    ASSERT_NE(startLumet(), nullptr);
    ASSERT_TRUE(waitForCharacter());
    const QRect topBar(640, 0, 640, 32);
    ASSERT_TRUE(iconIn(m_desktop->screenshot(), topBar, 1).isNull());
    ASSERT_TRUE(extension("EnableExtension"));
    EXPECT_TRUE(m_desktop->waitUntil(
        [&] {
            const QImage shot = m_desktop->screenshot();
            return !shot.isNull() && !iconIn(shot, topBar).isNull();
        },
        30000, 500))
        << "no icon appeared in the top bar";

    ASSERT_TRUE(extension("DisableExtension"));
    ASSERT_TRUE(m_desktop->waitUntil([&] { return !m_desktop->trayHostRegistered(); }));
    ASSERT_NO_FATAL_FAILURE(hideThroughTheCharactersMenu());
    ASSERT_NO_FATAL_FAILURE(startAgain());
    EXPECT_TRUE(waitForCharacter()) << "a second start did not bring the character back";
}

// --- Plasma's shell starting after lumet, as at a login ---

class WaylandShellLater : public WaylandLumet
{
protected:
    void SetUp() override
    {
        m_desktop = std::make_unique<WaylandDesktop>(GetParam(), false);
        ASSERT_TRUE(m_desktop->start()) << m_desktop->lastError().toStdString();
    }
};

// The desktop drawn after the stage does not hide it, and the panel that
// comes then takes the icon.
TEST_P(WaylandShellLater, stageStaysAboveADesktopThatStartsAfterIt)
{
    ASSERT_NE(startLumet(), nullptr);
    ASSERT_TRUE(waitForCharacter());
    ASSERT_TRUE(m_desktop->startShell()) << m_desktop->lastError().toStdString();
    EXPECT_TRUE(waitForCharacter()) << "the desktop hid the character";
    const QRect panel(0, m_desktop->screenSize().height() - 44, m_desktop->screenSize().width(),
                      44);
    EXPECT_TRUE(m_desktop->waitUntil(
        [&] {
            const QImage shot = m_desktop->screenshot();
            return !shot.isNull() && !iconIn(shot, panel).isNull();
        },
        30000, 500))
        << "the panel that came later has no icon";
}

INSTANTIATE_TEST_SUITE_P(Desktops, WaylandShellLater, ::testing::Values(Kind::Plasma), kindName);

} // namespace
