// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing, hiding and showing the character as a user does it: the real
// lumet on a private X desktop, its tray menu driven by the keyboard and the
// mouse, checked by the stage window on screen and by what is stored at exit.
#include "platform/x11/FileRegistryStorage.h"
#include "shared/Registry.h"
#include "shared/SettingsKeys.h"
#include "support/DesktopSession.h"
#include "support/LumetBackdrop.h"
#include "support/LumetSettingsFile.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using Window = DesktopSession::Window;

// The library movies of the program folder, with their frame sizes.
const QSize kDefaultSize(160, 180);
const QSize kPuffSize(120, 130);
const QSize kRoboSize(200, 220);
const QSize kScreen(1024, 768);

// The default corner of a stage of `size`.
QPoint defaultCorner(QSize size)
{
    return {kScreen.width() - size.width() - 50, 50};
}

// Whether `text` holds `want` with at most `errors` letters read wrong,
// missing or extra: OCR misreads a letter now and then ("lurmet").
bool containsNearly(const QString& text, const QString& want, int errors)
{
    // The edit distance of `want` to the best-matching piece of `text`.
    std::vector<int> row(static_cast<size_t>(want.size()) + 1);
    for (size_t j = 0; j < row.size(); ++j)
        row[j] = static_cast<int>(j);
    int best = row.back();
    for (const QChar c : text) {
        int diagonal = row[0];
        row[0] = 0; // a match may start anywhere in `text`
        for (size_t j = 1; j < row.size(); ++j) {
            const int up = row[j];
            row[j] = std::min({up + 1, row[j - 1] + 1,
                               diagonal + (want[static_cast<qsizetype>(j - 1)] == c ? 0 : 1)});
            diagonal = up;
        }
        best = std::min(best, row.back());
    }
    return best <= errors;
}

class CharacterDesktop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_desktop.start()) << m_desktop.lastError().toStdString();
        m_programDir = m_desktop.root() + QStringLiteral("/app/");
        m_library = m_programDir + QStringLiteral("Lumets/");
        ASSERT_TRUE(makeProgramFolder());
        m_registryFile = m_desktop.configHome() + QStringLiteral("/Orvane/registry.reg");
    }

    void TearDown() override
    {
        if (HasFailure()) {
            const QString shot = m_desktop.saveScreenshot(QStringLiteral("failure"));
            std::cerr << "screenshot: " << shot.toStdString() << "\n";
            if (m_lumet)
                std::cerr << "lumet's output:\n"
                          << m_desktop.programLog(m_lumet).toStdString() << "\n";
        }
    }

    // A private program folder: the executable and the task file copied,
    // the rest linked, and a library folder of its own (links to the built
    // movies) that a test may change.
    bool makeProgramFolder()
    {
        const QDir app(QStringLiteral(LUMET_APP_DIR));
        if (!QDir().mkpath(m_library))
            return false;
        for (const QFileInfo& entry : app.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            const QString name = entry.fileName();
            const QString dest = m_programDir + name;
            if (name == QLatin1String("ScreenSaver.lit") || name == QLatin1String("Lumets"))
                continue;
            const bool copy = name == QLatin1String("lumet") || name == QLatin1String("Tasks.lit");
            if (!(copy ? QFile::copy(entry.absoluteFilePath(), dest)
                       : QFile::link(entry.absoluteFilePath(), dest)))
                return false;
        }
        const QDir movies(app.filePath(QStringLiteral("Lumets")));
        for (const QFileInfo& movie : movies.entryInfoList(QDir::Files))
            if (!QFile::link(movie.absoluteFilePath(), m_library + movie.fileName()))
                return false;
        return true;
    }

    QString builtMovie(const QString& name) const
    {
        return QStringLiteral(LUMET_APP_DIR "/Lumets/") + name;
    }

    void writeSettings(const QByteArray& values)
    {
        LumetSettingsFile(m_registryFile).write(m_programDir, values);
    }

    std::optional<QString> storedString(const QString& name)
    {
        return LumetSettingsFile(m_registryFile).storedString(name);
    }

    qint64 startLumet()
    {
        m_lumet = m_desktop.startProgram(m_programDir + QStringLiteral("lumet"));
        return m_lumet->processId();
    }

    // Ends lumet the way the session does (its exit sequence runs) and
    // returns the character file it stored.
    std::optional<QString> storedFileAtExit()
    {
        m_desktop.stopProgram(m_lumet);
        return storedString(SettingsKeys::LumetFile);
    }

    // A plain desktop picture of `colour`, set the way a user's tool does.
    bool setWallpaper(const QString& colour)
    {
        return m_desktop.runTool(QStringLiteral("hsetroot"), {QStringLiteral("-solid"), colour}) ==
               0;
    }

    QString backdropFile() const { return lumetBackdropFile(m_desktop); }

    // The stage window of `pid`: the one on the desktop layer.
    std::optional<Window> stage(qint64 pid)
    {
        for (const Window& w : m_desktop.windowsOf(pid))
            if (w.windowType.contains(QStringLiteral("_NET_WM_WINDOW_TYPE_DESKTOP")))
                return w;
        return std::nullopt;
    }
    // Waits until the stage is shown at `rect`.
    bool stageShownAt(qint64 pid, const QRect& rect)
    {
        return m_desktop.waitUntil([&] {
            const auto w = stage(pid);
            return w && w->viewable && w->geometry == rect;
        });
    }
    // Waits until a movie is drawn in `rect`: a good part of it differs
    // from the desktop just left of it (the backdrop copies that desktop).
    bool characterDrawnIn(const QRect& rect, int timeoutMs = 30000)
    {
        return m_desktop.waitUntil(
            [&] {
                const QImage desktop = m_desktop.grab(QRect(rect.left() - 4, rect.top(), 1, 1));
                const QImage stage = m_desktop.grab(rect);
                if (desktop.isNull() || stage.isNull())
                    return false;
                const QColor ground = QColor::fromRgb(desktop.pixel(0, 0));
                int drawn = 0;
                for (int y = 0; y < stage.height(); ++y)
                    for (int x = 0; x < stage.width(); ++x) {
                        const QColor c = QColor::fromRgb(stage.pixel(x, y));
                        drawn += std::abs(c.red() - ground.red()) +
                                     std::abs(c.green() - ground.green()) +
                                     std::abs(c.blue() - ground.blue()) >
                                 60;
                    }
                return drawn > rect.width() * rect.height() / 20;
            },
            timeoutMs);
    }
    bool stageHidden(qint64 pid)
    {
        return m_desktop.waitUntil([&] {
            const auto w = stage(pid);
            return !w || !w->viewable;
        });
    }
    std::string describeStage(qint64 pid)
    {
        const auto w = stage(pid);
        if (!w)
            return "no stage window";
        return QStringLiteral("stage %1x%2+%3+%4 %5")
            .arg(w->geometry.width())
            .arg(w->geometry.height())
            .arg(w->geometry.x())
            .arg(w->geometry.y())
            .arg(w->viewable ? QStringLiteral("shown") : QStringLiteral("hidden"))
            .toStdString();
    }

    // Right-clicks the tray icon until the menu is up, then takes the
    // pointer away from it so that only the keyboard picks items.
    bool openMenu(qint64 pid)
    {
        QElapsedTimer sinceClick;
        const bool open = m_desktop.waitUntil([&] {
            for (const Window& w : m_desktop.popupsOf(pid))
                if (w.geometry.height() > 100)
                    return true;
            if (!sinceClick.isValid() || sinceClick.elapsed() > 5000) {
                const auto icons = m_desktop.trayIconsOf(pid);
                if (!icons.empty() && icons.front().geometry.width() >= 8) {
                    m_desktop.click(icons.front().geometry.center(), 3);
                    sinceClick.start();
                }
            }
            return false;
        });
        return open && m_desktop.moveMouse(QPoint(5, 5));
    }

    // Picks the `down`-th entry of the "Lumet Files" submenu (0: the first
    // file) with the keyboard.
    bool pickFromLumetFiles(qint64 pid, int down)
    {
        if (!openMenu(pid))
            return false;
        // "About ...", then "Lumet Files" (the separator is skipped); Right
        // opens the submenu on its first entry.
        m_desktop.key(QStringLiteral("Down Down Right"));
        if (!m_desktop.waitUntil([&] { return m_desktop.popupsOf(pid).size() >= 2; }))
            return false;
        for (int i = 0; i < down; ++i)
            m_desktop.key(QStringLiteral("Down"));
        return m_desktop.key(QStringLiteral("Return"));
    }

    // Picks a command of the main menu by its caption, read from the screen.
    bool pickCommand(qint64 pid, const QString& caption)
    {
        if (!openMenu(pid))
            return false;
        std::optional<Window> menu;
        for (const Window& w : m_desktop.popupsOf(pid))
            if (w.geometry.height() > 100)
                menu = w;
        if (!menu)
            return false;
        const QString want = DesktopSession::normalised(caption);
        std::optional<QRect> box;
        m_desktop.waitUntil(
            [&] {
                const QRect area = menu->geometry.adjusted(26, 0, 0, 0);
                for (const auto& line : m_desktop.readText(m_desktop.grab(area)))
                    if (DesktopSession::normalised(line.text) == want)
                        box = line.box.translated(area.topLeft());
                return box.has_value();
            },
            30000, 200);
        return box && m_desktop.click(box->center());
    }

    // Waits for a plain message box of lumet that says `text`, then closes
    // it with its OK button (Return).
    bool answerMessage(qint64 pid, const QString& text)
    {
        std::optional<Window> box;
        QString said;
        const QString want = DesktopSession::normalised(text);
        const bool seen = m_desktop.waitUntil(
            [&] {
                box.reset();
                for (const Window& w : m_desktop.windowsOf(pid))
                    if (w.viewable && !w.overrideRedirect && w.geometry.width() > 1 &&
                        !w.windowType.contains(QStringLiteral("_NET_WM_WINDOW_TYPE_DESKTOP")))
                        box = w;
                if (!box)
                    return false;
                said.clear();
                for (const auto& line : m_desktop.readText(m_desktop.grab(box->geometry)))
                    said += DesktopSession::normalised(line.text);
                return containsNearly(said, want, 3);
            },
            30000, 200);
        if (!seen) {
            std::cerr << "message read: " << said.toStdString() << "\n";
            return false;
        }
        m_desktop.click(box->geometry.center());
        m_desktop.key(QStringLiteral("Return"));
        return m_desktop.waitUntil([&] {
            for (const Window& w : m_desktop.windowsOf(pid))
                if (w.id == box->id && w.viewable)
                    return false;
            return true;
        });
    }

    DesktopSession m_desktop;
    QString m_programDir;
    QString m_library;
    QString m_registryFile;
    QProcess* m_lumet = nullptr;
};

// The start-up choice by play mode, seen as the stage's size and place.
struct StartCase
{
    const char* name;
    const char* settings; // "<lib>/" stands for the library folder
    const char* shownFile;
    QSize size;
};

void PrintTo(const StartCase& c, std::ostream* os)
{
    *os << c.name;
}

class CharacterStartUp : public CharacterDesktop, public ::testing::WithParamInterface<StartCase>
{
};

TEST_P(CharacterStartUp, showsTheFileOfThePlayMode)
{
    const StartCase& c = GetParam();
    QByteArray settings(c.settings);
    settings.replace("<lib>/", m_library.toUtf8());
    writeSettings(settings);
    const qint64 pid = startLumet();

    EXPECT_TRUE(stageShownAt(pid, QRect(defaultCorner(c.size), c.size))) << describeStage(pid);
    EXPECT_EQ(storedFileAtExit(), m_library + QLatin1String(c.shownFile));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CharacterStartUp,
    ::testing::Values(
        StartCase{"firstStartShowsTheDefault", "", "default.swf", kDefaultSize},
        StartCase{"orderShowsTheNextFile",
                  "\"LumetPlayMode\"=dword:00000001\r\n\"LumetFile\"=\"<lib>/puff.swf\"",
                  "robo.swf", kRoboSize},
        StartCase{"orderWrapsToTheFirst",
                  "\"LumetPlayMode\"=dword:00000001\r\n\"LumetFile\"=\"<lib>/robo.swf\"",
                  "default.swf", kDefaultSize},
        StartCase{"assignedShowsTheSameFile",
                  "\"LumetPlayMode\"=dword:00000003\r\n\"LumetFile\"=\"<lib>/puff.swf\"",
                  "puff.swf", kPuffSize}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CharacterDesktop, randomModeWithOneLibraryFileShowsIt)
{
    ASSERT_TRUE(QFile::remove(m_library + QStringLiteral("default.swf")));
    ASSERT_TRUE(QFile::remove(m_library + QStringLiteral("puff.swf")));
    writeSettings("\"LumetPlayMode\"=dword:00000002");
    const qint64 pid = startLumet();
    EXPECT_TRUE(stageShownAt(pid, QRect(defaultCorner(kRoboSize), kRoboSize)))
        << describeStage(pid);
}

TEST_F(CharacterDesktop, fileChosenFromTheSubmenuByKeyboardIsShownAndStored)
{
    const qint64 pid = startLumet();
    const QPoint corner = defaultCorner(kDefaultSize);
    ASSERT_TRUE(stageShownAt(pid, QRect(corner, kDefaultSize))) << describeStage(pid);

    // default.swf, puff.swf, robo.swf: the second one.
    ASSERT_TRUE(pickFromLumetFiles(pid, 1));
    // The corner stays; the stage takes the new movie's size.
    EXPECT_TRUE(stageShownAt(pid, QRect(corner, kPuffSize))) << describeStage(pid);
    EXPECT_EQ(storedFileAtExit(), m_library + QStringLiteral("puff.swf"));
}

TEST_F(CharacterDesktop, submenuChoiceNearTheEdgeIsPulledBackOnScreen)
{
    // Hidden at start-up with a corner that leaves no room for robo.swf.
    writeSettings("\"ShowLumet\"=dword:00000000\r\n\"Left\"=dword:000003e8\r\n"
                  "\"Top\"=dword:000002ee"); // 1000, 750
    const qint64 pid = startLumet();
    ASSERT_TRUE(pickFromLumetFiles(pid, 2));
    const QPoint pulledBack(kScreen.width() - kRoboSize.width(),
                            kScreen.height() - kRoboSize.height());
    EXPECT_TRUE(stageShownAt(pid, QRect(pulledBack, kRoboSize))) << describeStage(pid);
}

TEST_F(CharacterDesktop, selectLumetFileShowsAFileFromAnywhere)
{
    const QString own = m_desktop.root() + QStringLiteral("/my movies/robo copy.swf");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(own).path()));
    ASSERT_TRUE(QFile::copy(builtMovie(QStringLiteral("robo.swf")), own));
    const qint64 pid = startLumet();
    const QPoint corner = defaultCorner(kDefaultSize);
    ASSERT_TRUE(stageShownAt(pid, QRect(corner, kDefaultSize))) << describeStage(pid);

    // The three files, then "Select Lumet File...".
    ASSERT_TRUE(pickFromLumetFiles(pid, 3));
    std::optional<Window> dialog;
    ASSERT_TRUE(m_desktop.waitUntil([&] {
        for (const Window& w : m_desktop.windowsOf(pid))
            if (w.viewable && w.name == QLatin1String("Open"))
                dialog = w;
        return dialog.has_value();
    }));
    // The name goes into the dialog's file name field, which has the focus.
    ASSERT_EQ(m_desktop.runTool(
                  QStringLiteral("xdotool"),
                  {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), own}),
              0);
    m_desktop.key(QStringLiteral("Return"));

    // The dialog's rule keeps the corner (robo.swf still fits on screen).
    EXPECT_TRUE(stageShownAt(pid, QRect(corner, kRoboSize))) << describeStage(pid);
    EXPECT_EQ(storedFileAtExit(), own);
}

TEST_F(CharacterDesktop, hideAndShowLumetFromTheMenu)
{
    const qint64 pid = startLumet();
    const QRect shown(defaultCorner(kDefaultSize), kDefaultSize);
    ASSERT_TRUE(stageShownAt(pid, shown)) << describeStage(pid);

    ASSERT_TRUE(characterDrawnIn(shown));

    ASSERT_TRUE(pickCommand(pid, QStringLiteral("Hide Lumet")));
    EXPECT_TRUE(stageHidden(pid)) << describeStage(pid);
    ASSERT_TRUE(pickCommand(pid, QStringLiteral("Show Lumet")));
    EXPECT_TRUE(stageShownAt(pid, shown)) << describeStage(pid);
    EXPECT_TRUE(characterDrawnIn(shown));

    // Hidden again, then another file from the submenu: shown with it.
    ASSERT_TRUE(pickCommand(pid, QStringLiteral("Hide Lumet")));
    ASSERT_TRUE(stageHidden(pid)) << describeStage(pid);
    ASSERT_TRUE(pickFromLumetFiles(pid, 1));
    const QRect puff(shown.topLeft(), kPuffSize);
    EXPECT_TRUE(stageShownAt(pid, puff)) << describeStage(pid);
    EXPECT_TRUE(characterDrawnIn(puff));
}

TEST_F(CharacterDesktop, newWallpaperWhileHiddenShowsTheCharacterWhenShownAgain)
{
    ASSERT_TRUE(setWallpaper(QStringLiteral("#203040")));
    const qint64 pid = startLumet();
    const QRect shown(defaultCorner(kDefaultSize), kDefaultSize);
    ASSERT_TRUE(stageShownAt(pid, shown)) << describeStage(pid);
    ASSERT_TRUE(characterDrawnIn(shown));
    ASSERT_TRUE(pickCommand(pid, QStringLiteral("Hide Lumet")));
    ASSERT_TRUE(stageHidden(pid)) << describeStage(pid);

    // The watch takes its first look a second after the build; a change
    // before it would only be remembered.
    const QDateTime built = QFileInfo(backdropFile()).lastModified();
    m_desktop.waitUntil([] { return false; }, 1500);
    ASSERT_TRUE(setWallpaper(QStringLiteral("#a06020")));
    ASSERT_TRUE(m_desktop.waitUntil(
        [&] { return QFileInfo(backdropFile()).lastModified() != built; }, 20000));
    EXPECT_TRUE(stageHidden(pid)) << describeStage(pid);
    // The user comes back later: the rebuilt page has long loaded behind the
    // hidden window by then.
    m_desktop.waitUntil([] { return false; }, 10000);

    ASSERT_TRUE(pickCommand(pid, QStringLiteral("Show Lumet")));
    EXPECT_TRUE(stageShownAt(pid, shown)) << describeStage(pid);
    // A page reload takes a few seconds; a stage left empty never gets there.
    EXPECT_TRUE(characterDrawnIn(shown, 20000));
}

TEST_F(CharacterDesktop, characterHiddenAtStartUpIsBuiltAtTheStoredCornerWhenShown)
{
    writeSettings("\"ShowLumet\"=dword:00000000\r\n\"Left\"=dword:00000028\r\n"
                  "\"Top\"=dword:0000001e"); // 40, 30
    const qint64 pid = startLumet();
    ASSERT_TRUE(pickCommand(pid, QStringLiteral("Show Lumet")));
    const QRect shown(QPoint(40, 30), kDefaultSize);
    EXPECT_TRUE(stageShownAt(pid, shown)) << describeStage(pid);
    EXPECT_TRUE(characterDrawnIn(shown));
}

TEST_F(CharacterDesktop, showLumetWhenTheFileHasGoneAsksForOne)
{
    const QString own = m_desktop.root() + QStringLiteral("/own.swf");
    ASSERT_TRUE(QFile::copy(builtMovie(QStringLiteral("puff.swf")), own));
    writeSettings("\"ShowLumet\"=dword:00000000\r\n\"LumetFile\"=\"" + own.toUtf8() + "\"");
    const qint64 pid = startLumet();
    ASSERT_TRUE(openMenu(pid));
    m_desktop.key(QStringLiteral("Escape"));
    ASSERT_TRUE(QFile::remove(own));

    ASSERT_TRUE(pickCommand(pid, QStringLiteral("Show Lumet")));
    EXPECT_TRUE(answerMessage(pid, QStringLiteral("Please select a flash lumet file.")));
    EXPECT_TRUE(stageHidden(pid));
    EXPECT_EQ(storedFileAtExit(), QString());
}

TEST_F(CharacterDesktop, libraryFileThatHasGoneIsReported)
{
    const qint64 pid = startLumet();
    const QRect shown(defaultCorner(kDefaultSize), kDefaultSize);
    ASSERT_TRUE(stageShownAt(pid, shown)) << describeStage(pid);
    ASSERT_TRUE(QFile::remove(m_library + QStringLiteral("robo.swf")));

    ASSERT_TRUE(pickFromLumetFiles(pid, 2));
    EXPECT_TRUE(answerMessage(pid, QStringLiteral("The lumet file does not exist.")));
    // Nothing else changed.
    EXPECT_TRUE(stageShownAt(pid, shown)) << describeStage(pid);
    EXPECT_EQ(storedFileAtExit(), m_library + QStringLiteral("default.swf"));
}

} // namespace
