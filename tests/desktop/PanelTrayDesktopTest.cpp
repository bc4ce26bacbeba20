// SPDX-License-Identifier: GPL-3.0-or-later
// lumet's tray icon in the panels people use: Xfce's and MATE's panels, which
// host status-notifier items and draw the menu lumet exports over D-Bus, and
// trayer, an XEmbed tray where lumet draws its own menu. The icon is found by
// its pixels, clicked for real, and the menu read from the screen and, where
// it is exported, from the bus as the panel reads it.
#include "support/CaseName.h"
#include "support/DesktopSession.h"
#include "support/ExportedMenu.h"
#include "support/LumetDesktopFixture.h"

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace {

using Desktop = DesktopSession::Desktop;
using Window = DesktopSession::Window;

struct PanelCase
{
    const char* what;
    Desktop desktop;
    bool exported;  // the panel shows the menu lumet exports
    int captionsAt; // where the captions start inside the menu (pictures before)
};

void PrintTo(const PanelCase& c, std::ostream* os)
{
    *os << c.what;
}

const QStringList kCaptions = {
    QStringLiteral("About ..."),        QStringLiteral("Lumet Files"),
    QStringLiteral("Hide Lumet"),       QStringLiteral("Start Screen Saver"),
    QStringLiteral("Start Task Timer"), QStringLiteral("Date and Time ..."),
    QStringLiteral("Options ..."),      QStringLiteral("Exit")};

DesktopSession::Options optionsFor(Desktop desktop)
{
    DesktopSession::Options options;
    options.desktop = desktop;
    return options;
}

bool amber(QRgb rgb)
{
    const QColor c = QColor::fromRgb(rgb);
    return c.red() > 200 && c.green() > 130 && c.green() < 220 && c.blue() < 80;
}

class PanelTray : public LumetDesktopFixture, public ::testing::WithParamInterface<PanelCase>
{
protected:
    PanelTray() : LumetDesktopFixture(optionsFor(GetParam().desktop)) {}

    // The strips along the top and the bottom of the screen, where the
    // panels of all three desktops stand.
    std::vector<QRect> strips() const
    {
        return {QRect(0, 0, 1024, 48), QRect(0, 768 - 48, 1024, 48)};
    }

    std::vector<QImage> grabStrips() const
    {
        std::vector<QImage> shots;
        for (const QRect& r : strips())
            shots.push_back(m_desktop.grab(r));
        return shots;
    }

    // What appeared in the panels since `before` in the program icon's amber:
    // the icon, once it stands still.
    std::optional<QRect> waitForIconByPixels(const std::vector<QImage>& before)
    {
        std::optional<QRect> last;
        std::optional<QRect> icon;
        const bool found = m_desktop.waitUntil(
            [&] {
                QRect box;
                const std::vector<QImage> now = grabStrips();
                for (size_t i = 0; i < now.size(); ++i)
                    for (int y = 0; y < now[i].height(); ++y)
                        for (int x = 0; x < now[i].width(); ++x)
                            if (now[i].pixel(x, y) != before[i].pixel(x, y) &&
                                amber(now[i].pixel(x, y)))
                                box |= QRect(strips()[i].topLeft() + QPoint(x, y), QSize(1, 1));
                const bool settled = box.width() >= 8 && last == box;
                last = box;
                icon = box;
                return settled;
            },
            60000, 250);
        return found ? icon : std::nullopt;
    }

    std::set<quint32> popupIds() const
    {
        std::set<quint32> ids;
        for (const Window& w : m_desktop.windows())
            if (w.viewable && w.overrideRedirect)
                ids.insert(w.id);
        return ids;
    }

    // A menu-sized window that none had shown before, whoever draws it.
    std::optional<Window> newMenu(const std::set<quint32>& before) const
    {
        for (const Window& w : m_desktop.windows())
            if (w.viewable && w.overrideRedirect && w.geometry.height() > 100 &&
                w.geometry.width() > 60 && !before.contains(w.id))
                return w;
        return std::nullopt;
    }

    // Right-clicks the icon until a menu shows, then moves the pointer away so
    // that no item is highlighted.
    std::optional<Window> rightClickIcon(const QRect& icon)
    {
        const std::set<quint32> before = popupIds();
        std::optional<Window> menu;
        QElapsedTimer sinceClick;
        m_desktop.waitUntil([&] {
            if ((menu = newMenu(before)))
                return true;
            if (!sinceClick.isValid() || sinceClick.elapsed() > 5000) {
                m_desktop.click(icon.center(), 3);
                sinceClick.start();
            }
            return false;
        });
        if (menu)
            m_desktop.moveMouse(QPoint(512, 384));
        return menu;
    }

    std::optional<MenuText> readCaptions(const Window& menu, const QStringList& captions)
    {
        std::optional<MenuText> read;
        m_desktop.waitUntil(
            [&] {
                const QRect area = menu.geometry.adjusted(GetParam().captionsAt, 0, 0, 0);
                std::vector<DesktopSession::TextLine> lines;
                for (const auto& line : m_desktop.readText(m_desktop.grab(area)))
                    lines.push_back({DesktopSession::normalised(line.text),
                                     line.box.translated(area.topLeft())});
                read.emplace(std::move(lines));
                for (const QString& caption : captions)
                    if (!read->find(caption))
                        return false;
                return true;
            },
            30000, 200);
        for (const QString& caption : captions)
            if (!read || !read->find(caption)) {
                ADD_FAILURE() << "not read: " << caption.toStdString() << "; read: "
                              << (read ? read->texts().join(QStringLiteral(" | ")).toStdString()
                                       : std::string());
                return std::nullopt;
            }
        return read;
    }

    std::optional<Window> aboutBox(qint64 pid)
    {
        for (const Window& w : m_desktop.windowsOf(pid))
            if (w.name == QLatin1String("About") && !w.overrideRedirect)
                return w;
        return std::nullopt;
    }

    // The exported menu's own items (the submenu's left out), with labels.
    std::vector<ExportedMenuItem> topItems()
    {
        std::vector<ExportedMenuItem> items;
        if (const auto menu = readExportedMenu(m_desktop))
            for (const ExportedMenuItem& item : *menu)
                if (item.depth == 0 && !item.label.isEmpty())
                    items.push_back(item);
        return items;
    }

    bool everyItemEnabled(bool enabled)
    {
        const auto items = topItems();
        return items.size() == static_cast<size_t>(kCaptions.size()) &&
               std::all_of(items.begin(), items.end(),
                           [&](const ExportedMenuItem& i) { return i.enabled == enabled; });
    }
};

TEST_P(PanelTray, rightClickOpensTheMenuAtTheIconAndAModalStepDisablesIt)
{
    const PanelCase& c = GetParam();
    const std::vector<QImage> before = grabStrips();
    QProcess* lumet = startLumet();
    ASSERT_TRUE(lumet);
    const qint64 pid = lumet->processId();
    const auto icon = waitForIconByPixels(before);
    ASSERT_TRUE(icon) << "no icon appeared in the panel";

    // A left click does nothing: no menu, no window.
    const std::set<quint32> beforeClick = popupIds();
    ASSERT_TRUE(m_desktop.click(icon->center(), 1));
    EXPECT_FALSE(m_desktop.waitUntil(
        [&] { return newMenu(beforeClick).has_value() || !dialogs(pid).empty(); }, 1500))
        << "a left click on the icon opened something";

    auto menu = rightClickIcon(*icon);
    ASSERT_TRUE(menu) << "no menu after a right click on the icon at " << icon->x() << ","
                      << icon->y();
    EXPECT_TRUE(menu->geometry.adjusted(-48, -48, 48, 48).intersects(*icon))
        << "menu at " << menu->geometry.x() << "," << menu->geometry.y();
    auto text = readCaptions(*menu, kCaptions);
    ASSERT_TRUE(text);

    if (c.exported) {
        // What the panel shows is the menu as lumet keeps it: the same
        // captions in the same order, the submenu with the library.
        const auto exported = readExportedMenu(m_desktop);
        ASSERT_TRUE(exported);
        QStringList top;
        QStringList sub;
        for (const ExportedMenuItem& item : *exported)
            if (!item.label.isEmpty())
                (item.depth == 0 ? top : sub).append(item.label);
        EXPECT_EQ(top, kCaptions);
        EXPECT_TRUE(sub.contains(QStringLiteral("default.swf"))) << sub.join(',').toStdString();
        EXPECT_TRUE(sub.contains(QStringLiteral("Select Lumet File...")))
            << sub.join(',').toStdString();
        EXPECT_TRUE(everyItemEnabled(true));
    } else {
        EXPECT_FALSE(readExportedMenu(m_desktop)) << "an XEmbed tray needs no exported menu";
    }

    // A command from the panel's menu: "About ..." opens the box.
    const auto aboutItem = text->find(QStringLiteral("About ..."));
    ASSERT_TRUE(aboutItem);
    m_desktop.click(aboutItem->center());
    std::optional<Window> about;
    ASSERT_TRUE(m_desktop.waitUntil([&] {
        about = aboutBox(pid);
        return about && about->viewable;
    }));

    // While the box is up every command is disabled, in what the panel reads.
    if (c.exported) {
        EXPECT_TRUE(m_desktop.waitUntil([&] { return everyItemEnabled(false); }));
    }
    menu = rightClickIcon(*icon);
    ASSERT_TRUE(menu);
    text = readCaptions(*menu, kCaptions);
    ASSERT_TRUE(text);
    if (!c.exported) {
        for (const QString& caption : kCaptions)
            EXPECT_FALSE(drawnEnabled(*text->find(caption))) << caption.toStdString();
    }
    m_desktop.key(QStringLiteral("Escape"));
    ASSERT_TRUE(m_desktop.waitUntil([&] { return !newMenu({}).has_value(); }));

    // Minimised, the box comes back (by itself, and with a click on the
    // icon): with every command disabled nothing else would bring it back.
    ASSERT_EQ(m_desktop.runTool(QStringLiteral("xdotool"),
                                {QStringLiteral("windowminimize"), QString::number(about->id)}),
              0);
    m_desktop.click(icon->center(), 1);
    ASSERT_TRUE(m_desktop.waitUntil([&] { return aboutBox(pid) && aboutBox(pid)->viewable; }));

    // OK closes it; the commands are back.
    about = aboutBox(pid);
    m_desktop.click(about->geometry.topLeft() + QPoint(88 + 37, 160 + 12));
    ASSERT_TRUE(m_desktop.waitUntil([&] { return !aboutBox(pid) || !aboutBox(pid)->viewable; }));
    if (c.exported) {
        EXPECT_TRUE(m_desktop.waitUntil([&] { return everyItemEnabled(true); }));
    }
    EXPECT_EQ(lumet->state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(Panels, PanelTray,
                         ::testing::Values(PanelCase{"Xfce", Desktop::Xfce, true, 46},
                                           PanelCase{"Mate", Desktop::Mate, true, 26},
                                           PanelCase{"OpenboxTrayer", Desktop::Openbox, false, 26}),
                         caseName<PanelCase>);

} // namespace
