// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/DesktopSession.h"

#include <QByteArray>
#include <QColor>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

class QProcess;

// A movie of the character library as it shows on the screen.
struct LibraryMovie
{
    const char* file; // in Lumets/
    QSize size;       // its frame size, which the stage takes
    QColor body;      // a colour it covers a good part of its frame with
};

inline const LibraryMovie kDefaultMovie{"default.swf", {160, 180}, QColor(0x5c, 0xcf, 0xa8)};
inline const LibraryMovie kPuffMovie{"puff.swf", {120, 130}, QColor(0xff, 0x9e, 0xc8)};
inline const LibraryMovie kRoboMovie{"robo.swf", {200, 220}, QColor(0x3b, 0x8f, 0xd9)};

// The tray menu's captions as OCR read them from one screenshot.
class MenuText
{
public:
    explicit MenuText(std::vector<DesktopSession::TextLine> lines) : m_lines(std::move(lines)) {}

    // The line that reads as `caption` (small misreads allowed), in screen
    // coordinates; nullopt when no line does.
    std::optional<QRect> find(const QString& caption) const;
    // Every line read, normalised, top to bottom.
    QStringList texts() const;

private:
    std::vector<DesktopSession::TextLine> m_lines;
};

// lumet on a private desktop of its own (see DesktopSession), started from a
// private copy of the program folder: lumet writes its movie list there, and
// tests run side by side. On failure the test's screenshot and lumet's output
// are printed.
class LumetDesktopFixture : public ::testing::Test
{
public:
    using Window = DesktopSession::Window;

protected:
    LumetDesktopFixture() = default;
    // A desktop other than the plain one (a larger screen for several
    // monitors, say).
    explicit LumetDesktopFixture(const DesktopSession::Options& options) : m_desktop(options) {}

    void SetUp() override;
    void TearDown() override;

    // The program folder (ending in '/'), with a character library of its
    // own (links to the built movies) that a test may change.
    QString programDir() const { return m_programDir; }
    QString library() const { return m_programDir + QStringLiteral("Lumets/"); }
    QString libraryFile(const LibraryMovie& movie) const
    {
        return library() + QLatin1String(movie.file);
    }
    // The backdrop file lumet writes for the stage and removes at exit.
    QString backdropFile() const;

    // Replaces the settings file: the program folder's key (no first-start
    // setup) with the registry lines `values`.
    void writeSettings(const QByteArray& values);
    const QString& settingsFile() const { return m_registryFile; }
    // What the next start would read; nullopt when absent.
    std::optional<int> storedInteger(const QString& name) const;
    std::optional<QString> storedString(const QString& name) const;

    // Starts lumet from the program folder; nullptr (and a failure) when it
    // did not start.
    QProcess* startLumet(const QProcessEnvironment& extra = {});
    qint64 lumetPid() const;
    bool waitForExit(QProcess* process);

    // The tray icon of `pid` once trayer shows it at a settled place.
    std::optional<Window> waitForTrayIcon(qint64 pid);
    // Right-clicks the tray icon until the menu is up, then moves the pointer
    // off it so that no item is highlighted; returns the menu.
    std::optional<Window> openMenu(qint64 pid);
    // Reads the open menu until every one of `captions` is found (a small
    // misread allowed); nullopt when some are never found.
    std::optional<MenuText> readMenu(const Window& menu, const QStringList& captions);
    // Escape, then waits until no menu of `pid` is mapped.
    bool closeMenu(qint64 pid);
    // Opens the menu and clicks the item that reads `caption`.
    bool clickMenuItem(qint64 pid, const QString& caption);
    // Enabled captions are drawn in near-black, disabled ones in grey.
    bool drawnEnabled(const QRect& captionBox);

    // Viewable managed windows of `pid` (the stage included), its tray icon
    // and menus left out.
    std::vector<Window> shownWindows(qint64 pid);
    // The same without the stage: dialogs and message boxes.
    std::vector<Window> dialogs(qint64 pid);
    // The stage window: the one on the desktop layer.
    std::optional<Window> stage(qint64 pid);
    // Presses the left button at `from`, moves to `to` in steps until lumet's
    // stage follows, and releases.
    void dragStage(QPoint from, QPoint to);
    // Right-clicks `at` (on the character) until lumet shows its menu; the
    // first click can come before the stage takes input.
    bool openStageMenu(qint64 pid, QPoint at);
    std::string describeStage(qint64 pid);

    // Pixels in `area` of the screen within `tolerance` of `colour` in every
    // channel.
    int pixelsOf(const QRect& area, const QColor& colour, int tolerance = 16);
    // Waits until `movie` is drawn in `area`: its own colour, not merely
    // something other than the desktop (an error page would be that too).
    bool waitForMovieDrawn(const QRect& area, const LibraryMovie& movie, int timeoutMs = 90000);

    DesktopSession m_desktop;
    QProcess* m_lumet = nullptr;

private:
    bool makeProgramFolder();

    QString m_programDir;
    QString m_registryFile;
};
