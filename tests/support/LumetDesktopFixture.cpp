// SPDX-License-Identifier: GPL-3.0-or-later
#include "LumetDesktopFixture.h"

#include "support/LumetSettingsFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <algorithm>
#include <iostream>

namespace {

// OCR misreads a letter now and then ("lurmet"); more than that would let one
// caption pass for another ("hidelumet" and "showlumet" are four apart).
int allowedMisreads(const QString& normalisedCaption)
{
    // The length is that of the normalised caption: one of five letters allows one wrong letter,
    // one of six already allows two. A flat two would accept a short word with nearly half its
    // letters different.
    return normalisedCaption.size() <= 5 ? 1 : 2;
}

// One line for failure output, with the id in hexadecimal and no 0x, such as 1a00003 "Lumet"
// 160x180+40+60 shown.
std::string describe(const DesktopSession::Window& w)
{
    return QStringLiteral("%1 \"%2\" %3x%4+%5+%6 %7")
        .arg(w.id, 0, 16)
        .arg(w.name)
        .arg(w.geometry.width())
        .arg(w.geometry.height())
        .arg(w.geometry.x())
        .arg(w.geometry.y())
        .arg(w.viewable ? QStringLiteral("shown") : QStringLiteral("hidden"))
        .toStdString();
}

} // namespace

// Only the caption is normalised here, so the lines must have been normalised before they were
// stored, as readMenu() does.
std::optional<QRect> MenuText::find(const QString& caption) const
{
    const QString want = DesktopSession::normalised(caption);
    std::optional<QRect> best;
    // Starting one above the allowance lets a line with exactly the allowed misreads still win.
    // For a caption of six letters this is 3: a line with 2 errors is taken, a later one with 1
    // replaces it, and another with 1 does not, so the earlier line wins a tie.
    int bestErrors = allowedMisreads(want) + 1;
    for (const DesktopSession::TextLine& line : m_lines) {
        const int errors = DesktopSession::editDistance(line.text, want);
        if (errors < bestErrors) {
            bestErrors = errors;
            best = line.box;
        }
    }
    return best;
}

QStringList MenuText::texts() const
{
    QStringList out;
    for (const DesktopSession::TextLine& line : m_lines)
        out.append(line.text);
    return out;
}

void LumetDesktopFixture::SetUp()
{
    // A failed assertion here skips the test body, but TearDown() still runs, with m_lumet null.
    ASSERT_TRUE(m_desktop.start()) << m_desktop.lastError().toStdString();
    // Must be set before makeProgramFolder(), which builds all its paths from it and from
    // library().
    m_programDir = m_desktop.root() + QStringLiteral("/app/");
    ASSERT_TRUE(makeProgramFolder());
    m_registryFile = m_desktop.configHome() + QStringLiteral("/Orvane/registry.reg");
}

void LumetDesktopFixture::TearDown()
{
    if (!HasFailure())
        return;
    std::cerr << "screenshot: " << m_desktop.saveScreenshot(QStringLiteral("failure")).toStdString()
              << "\n";
    if (m_lumet)
        std::cerr << "lumet's output:\n" << m_desktop.programLog(m_lumet).toStdString() << "\n";
}

bool LumetDesktopFixture::makeProgramFolder()
{
    // The executable is copied, since its own folder is the program folder;
    // the task file too, lumet may write it. What lumet only reads is linked.
    const QDir app(QStringLiteral(LUMET_APP_DIR));
    // The library lies inside the program folder, so this one call creates both, and the links and
    // copies below need them to exist.
    if (!QDir().mkpath(library()))
        return false;
    for (const QFileInfo& entry : app.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString name = entry.fileName();
        const QString dest = m_programDir + name;
        if (name == QLatin1String("ScreenSaver.lit"))
            continue; // left by a manual run; each test starts without one
        // The character library is a real folder here, not a link to the shared one, so that a
        // test can add or remove movies without touching other tests. It is filled file by file
        // below.
        if (name == QLatin1String("Lumets"))
            continue;
        const bool copy = name == QLatin1String("lumet") || name == QLatin1String("Tasks.lit");
        if (!(copy ? QFile::copy(entry.absoluteFilePath(), dest)
                   : QFile::link(entry.absoluteFilePath(), dest)))
            return false;
    }
    const QDir movies(app.filePath(QStringLiteral("Lumets")));
    // Removing one of these links leaves the built movie alone, but writing through one would
    // change the movie for every test.
    for (const QFileInfo& movie : movies.entryInfoList(QDir::Files))
        if (!QFile::link(movie.absoluteFilePath(), library() + movie.fileName()))
            return false;
    return true;
}

QString LumetDesktopFixture::backdropFile() const
{
    // lumet keeps it in a folder of its display inside the runtime folder.
    return m_desktop.runtimeDir() + QStringLiteral("/display-") + m_desktop.display().mid(1) +
           QStringLiteral("/_bg.tmp");
}

void LumetDesktopFixture::writeSettings(const QByteArray& values)
{
    // An assertion that fails inside write() ends only write(); the test itself carries on with
    // the failure recorded.
    LumetSettingsFile(m_registryFile).write(m_programDir, values);
}

std::optional<int> LumetDesktopFixture::storedInteger(const QString& name) const
{
    return LumetSettingsFile(m_registryFile).storedInteger(name);
}

std::optional<QString> LumetDesktopFixture::storedString(const QString& name) const
{
    return LumetSettingsFile(m_registryFile).storedString(name);
}

QProcess* LumetDesktopFixture::startLumet(const QProcessEnvironment& extra)
{
    // m_lumet is the latest start only: after a second start, lumetPid() and the log printed by
    // TearDown() refer to the new process.
    m_lumet = m_desktop.startProgram(m_programDir + QStringLiteral("lumet"), {}, extra);
    if (!m_lumet)
        ADD_FAILURE() << m_desktop.lastError().toStdString();
    return m_lumet;
}

qint64 LumetDesktopFixture::lumetPid() const
{
    return m_lumet ? m_lumet->processId() : 0;
}

bool LumetDesktopFixture::waitForExit(QProcess* process)
{
    // Any end counts, a crash included; a test that cares must look at the exit status itself.
    return m_desktop.waitUntil([&] { return process->state() == QProcess::NotRunning; });
}

std::optional<DesktopSession::Window> LumetDesktopFixture::waitForTrayIcon(qint64 pid)
{
    // Settled: the same place on two looks in a row (the tray moves its icons
    // as it grows).
    std::optional<Window> icon;
    std::optional<QRect> last;
    const bool settled = m_desktop.waitUntil([&] {
        const auto icons = m_desktop.trayIconsOf(pid);
        // An icon narrower than 8 pixels is not yet laid out. Forgetting the last place means two
        // good looks in a row are needed again afterwards.
        if (icons.empty() || icons.front().geometry.width() < 8) {
            last.reset();
            return false;
        }
        // An empty `last` equals no rectangle, so the first good look never settles. With x at
        // 900, 876 and 876, the third look does.
        const bool same = last == icons.front().geometry;
        last = icons.front().geometry;
        icon = icons.front();
        return same;
    });
    // `icon` may hold a place that was still moving when time ran out, so it counts only when
    // settled.
    return settled ? icon : std::nullopt;
}

std::optional<DesktopSession::Window> LumetDesktopFixture::openMenu(qint64 pid)
{
    // A menu closed just now may still be mapped; it must not pass for the
    // new one.
    if (!m_desktop.waitUntil([&] { return m_desktop.popupsOf(pid).empty(); }))
        return std::nullopt;
    if (!waitForTrayIcon(pid))
        return std::nullopt;
    std::optional<Window> menu;
    QElapsedTimer sinceClick;
    m_desktop.waitUntil([&] {
        for (const Window& w : m_desktop.popupsOf(pid)) {
            // A popup of 100 pixels or less in height is not taken for the menu.
            if (w.geometry.height() > 100) {
                menu = w;
                return true;
            }
        }
        // The first round clicks at once, since the timer is not yet valid; later clicks come only
        // after five seconds without a menu. Popups are checked first, so a menu that was slow to
        // appear is returned instead of being clicked at again.
        if (!sinceClick.isValid() || sinceClick.elapsed() > 5000) {
            if (const auto icon = waitForTrayIcon(pid))
                m_desktop.click(icon->geometry.center(), 3);
            sinceClick.start();
        }
        return false;
    });
    if (menu && !m_desktop.moveMouse(QPoint(5, 5)))
        return std::nullopt;
    return menu;
}

std::optional<MenuText> LumetDesktopFixture::readMenu(const Window& menu,
                                                      const QStringList& captions)
{
    std::optional<MenuText> read;
    QStringList missing;
    const bool found = m_desktop.waitUntil(
        [&] {
            // Leave out the picture column: OCR reads only the captions.
            const QRect area = menu.geometry.adjusted(26, 0, 0, 0);
            std::vector<DesktopSession::TextLine> lines;
            for (const auto& line : m_desktop.readText(m_desktop.grab(area))) {
                const QString text = DesktopSession::normalised(line.text);
                if (!text.isEmpty())
                    lines.push_back({text, line.box.translated(area.topLeft())});
            }
            // Each round replaces the previous reading, so all boxes come from one screenshot and
            // are never mixed from several. With no captions asked for, the first reading is
            // returned.
            read.emplace(std::move(lines));
            missing.clear();
            for (const QString& caption : captions)
                if (!read->find(caption))
                    missing.append(caption);
            return missing.isEmpty();
        },
        30000, 200);
    if (!found) {
        ADD_FAILURE() << "not in the menu: " << missing.join(QStringLiteral(", ")).toStdString()
                      << "; read: "
                      << (read ? read->texts().join(QStringLiteral(" | ")).toStdString() : "");
        return std::nullopt;
    }
    return read;
}

bool LumetDesktopFixture::closeMenu(qint64 pid)
{
    m_desktop.key(QStringLiteral("Escape"));
    if (m_desktop.waitUntil([&] { return m_desktop.popupsOf(pid).empty(); }))
        return true;
    for (const Window& w : m_desktop.popupsOf(pid))
        std::cerr << "still open: " << describe(w) << "\n";
    return false;
}

bool LumetDesktopFixture::clickMenuItem(qint64 pid, const QString& caption)
{
    const auto menu = openMenu(pid);
    if (!menu)
        return false;
    const auto text = readMenu(*menu, {caption});
    if (!text)
        return false;
    const auto box = text->find(caption);
    // The click is not followed by a wait for the menu to go; the next openMenu() does that before
    // it looks for a new one.
    return box && m_desktop.click(box->center());
}

// The darkest pixel decides, because the smoothed edges of letters are lighter than their strokes.
// A grey of 128 gives false, a near-black of 32 true; an empty grab stays at 255 and gives false.
bool LumetDesktopFixture::drawnEnabled(const QRect& captionBox)
{
    const QImage shot = m_desktop.grab(captionBox);
    int darkest = 255;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            darkest = std::min(darkest, qGray(shot.pixel(x, y)));
    return darkest < 80;
}

std::vector<DesktopSession::Window> LumetDesktopFixture::shownWindows(qint64 pid)
{
    QList<quint32> trayIcons;
    for (const Window& w : m_desktop.trayIconsOf(pid))
        trayIcons.append(w.id);
    std::vector<Window> result;
    // Menus drop out as override-redirect windows, while tray icons have to be excluded by id.
    for (const Window& w : m_desktop.windowsOf(pid))
        if (w.viewable && !w.overrideRedirect && w.geometry.width() > 1 &&
            w.geometry.height() > 1 && !trayIcons.contains(w.id))
            result.push_back(w);
    return result;
}

std::vector<DesktopSession::Window> LumetDesktopFixture::dialogs(qint64 pid)
{
    std::vector<Window> result = shownWindows(pid);
    std::erase_if(result, [](const Window& w) {
        return w.windowType.contains(QStringLiteral("_NET_WM_WINDOW_TYPE_DESKTOP"));
    });
    return result;
}

std::optional<DesktopSession::Window> LumetDesktopFixture::stage(qint64 pid)
{
    // This searches all windows, not just the shown ones, so the stage may be returned while
    // hidden; check `viewable` where that matters.
    for (const Window& w : m_desktop.windowsOf(pid))
        if (w.windowType.contains(QStringLiteral("_NET_WM_WINDOW_TYPE_DESKTOP")))
            return w;
    return std::nullopt;
}

bool LumetDesktopFixture::openStageMenu(qint64 pid, QPoint at)
{
    return m_desktop.waitUntil(
        [&] {
            if (m_desktop.popupsOf(pid).empty())
                m_desktop.click(at, 3);
            return !m_desktop.popupsOf(pid).empty();
        },
        30000, 500);
}

std::string LumetDesktopFixture::describeStage(qint64 pid)
{
    std::string out;
    for (const Window& w : shownWindows(pid))
        out += "shown: " + describe(w) + "\n";
    if (const auto w = stage(pid))
        out += "stage: " + describe(*w);
    else
        out += "no stage window";
    return out;
}

int LumetDesktopFixture::pixelsOf(const QRect& area, const QColor& colour, int tolerance)
{
    const QImage shot = m_desktop.grab(area);
    int count = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // Each match adds 1. The bounds are inclusive: a red of 92 with tolerance 16 accepts
            // 76 to 108.
            count += std::abs(c.red() - colour.red()) <= tolerance &&
                     std::abs(c.green() - colour.green()) <= tolerance &&
                     std::abs(c.blue() - colour.blue()) <= tolerance;
        }
    return count;
}

// The threshold is about a tenth of the smallest movie's frame (120 by 130 is 15600 pixels), so a
// few stray pixels of a similar colour do not pass for the movie.
bool LumetDesktopFixture::waitForMovieDrawn(const QRect& area, const LibraryMovie& movie,
                                            int timeoutMs)
{
    // Each library movie covers several thousand pixels with its colour.
    return m_desktop.waitUntil([&] { return pixelsOf(area, movie.body) > 1500; }, timeoutMs, 250);
}

void LumetDesktopFixture::dragStage(QPoint from, QPoint to)
{
    ASSERT_EQ(m_desktop.runTool(QStringLiteral("xdotool"),
                                {QStringLiteral("mousemove"), QString::number(from.x()),
                                 QString::number(from.y()), QStringLiteral("mousedown"),
                                 QStringLiteral("1")}),
              0);
    constexpr int kSteps = 8;
    for (int step = 1; step <= kSteps; ++step)
        m_desktop.moveMouse(from + (to - from) * step / kSteps);
    ASSERT_TRUE(m_desktop.waitUntil([&] {
        const auto w = stage(lumetPid());
        return w && w->viewable && w->geometry.contains(to);
    })) << "the stage did not follow the mouse";
    ASSERT_EQ(m_desktop.runTool(QStringLiteral("xdotool"),
                                {QStringLiteral("mouseup"), QStringLiteral("1")}),
              0);
}
