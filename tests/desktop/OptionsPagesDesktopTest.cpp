// SPDX-License-Identifier: GPL-3.0-or-later
// Pages of lumet's options dialog, opened from the character's menu and
// used with real clicks: where the music file dialog of the "Clock" page
// opens (Xfce), and the tips of the "Timer" page's task list, which show the
// texts its fixed columns cut (Xfce and openbox).
#include "support/CaseName.h"
#include "support/LumetDesktopFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <optional>

namespace {

using Desktop = DesktopSession::Desktop;

// Places in the options dialog (417 x 387, its fixed size), from its top
// left corner.
const QPoint kClockTab(190, 12);
const QPoint kTimerTab(246, 12);
const QPoint kMusicFileButton(327, 284);
const QPoint kFirstTaskTitle(80, 69);
const QPoint kFirstTaskCycle(180, 69);

const QRect kCharacter(QPoint(100, 100), kDefaultMovie.size);

class OptionsPagesDesktop : public LumetDesktopFixture
{
protected:
    explicit OptionsPagesDesktop(Desktop desktop)
        : LumetDesktopFixture(DesktopSession::Options{.desktop = desktop})
    {
    }

    void writeFile(const QString& path, const QByteArray& bytes)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Starts lumet with the character at kCharacter and opens "Options ..."
    // from the character's menu.
    std::optional<Window> startAndOpenOptions(const QByteArray& settings)
    {
        writeSettings("\"Left\"=dword:00000064\r\n\"Top\"=dword:00000064\r\n" + settings);
        QProcess* lumet = startLumet();
        if (!lumet)
            return std::nullopt;
        const qint64 pid = lumet->processId();
        if (!waitForMovieDrawn(kCharacter, kDefaultMovie)) {
            ADD_FAILURE() << "the character was not drawn";
            return std::nullopt;
        }
        if (!openStageMenu(pid, kCharacter.center())) {
            ADD_FAILURE() << "no menu on a right click on the character";
            return std::nullopt;
        }
        m_desktop.moveMouse(QPoint(900, 100));
        const auto menu =
            readMenu(m_desktop.popupsOf(pid).front(), {QStringLiteral("Options ...")});
        if (!menu || !m_desktop.click(menu->find(QStringLiteral("Options ..."))->center()))
            return std::nullopt;
        std::optional<Window> options;
        if (!m_desktop.waitUntil([&] { return (options = dialogNamed("Options")).has_value(); }))
            ADD_FAILURE() << "no options dialog";
        return options;
    }

    std::optional<Window> dialogNamed(const char* name)
    {
        for (const Window& w : dialogs(lumetPid()))
            if (w.name == QLatin1String(name))
                return w;
        return std::nullopt;
    }

    // Every line OCR reads in `area`, normalised and joined.
    QString textIn(const QRect& area)
    {
        QString text;
        for (const auto& line : m_desktop.readText(m_desktop.grab(area)))
            text += DesktopSession::normalised(line.text);
        return text;
    }

    // Waits until OCR reads `want` (normalised, a misread letter allowed) in
    // `area`; fails naming what it read last.
    bool waitForText(const QRect& area, const QString& want)
    {
        QString text;
        const QString normalisedWant = DesktopSession::normalised(want);
        if (m_desktop.waitUntil(
                [&] {
                    text = textIn(area);
                    return DesktopSession::containsNearly(text, normalisedWant, 1);
                },
                30000, 500))
            return true;
        ADD_FAILURE() << "not read: " << want.toStdString() << "; read: " << text.toStdString();
        return false;
    }

    // The window manager's active window ("... window id # 0x1000019, 0x0").
    quint32 activeWindow()
    {
        QByteArray out;
        m_desktop.runTool(QStringLiteral("xprop"),
                          {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")}, &out);
        const int at = out.indexOf("0x");
        return at < 0 ? 0 : out.mid(at).split(',').front().trimmed().toUInt(nullptr, 16);
    }
};

// Where the music file dialog opens first: the user's music folder, else
// home (the folder list names a music folder that is not there). A sound
// file in each place tells them apart in the dialog's file list.
struct MusicFolderCase
{
    const char* what;
    bool musicFolderThere;
    const char* firstShown; // a file the dialog lists the first time
};

void PrintTo(const MusicFolderCase& c, std::ostream* os)
{
    *os << c.what;
}

class MusicDialogOnXfce : public OptionsPagesDesktop,
                          public ::testing::WithParamInterface<MusicFolderCase>
{
protected:
    MusicDialogOnXfce() : OptionsPagesDesktop(Desktop::Xfce) {}

    std::optional<Window> openFileDialog(const QPoint& optionsCorner)
    {
        std::optional<Window> files;
        if (!m_desktop.click(optionsCorner + kMusicFileButton) ||
            !m_desktop.waitUntil([&] { return (files = dialogNamed("Open")).has_value(); }))
            ADD_FAILURE() << "no file dialog";
        return files;
    }

    bool closed()
    {
        return m_desktop.waitUntil([&] { return !dialogNamed("Open"); });
    }
};

TEST_P(MusicDialogOnXfce, opensInTheMusicFolderElseHomeThenWhereTheLastFileWas)
{
    const MusicFolderCase& c = GetParam();
    const QString musicFolder = m_desktop.home() + QStringLiteral("/Music Shelf");
    const QString otherFolder = m_desktop.root() + QStringLiteral("/recordings");
    if (c.musicFolderThere)
        writeFile(musicFolder + QStringLiteral("/harbour bells.mp3"), "ID3");
    writeFile(m_desktop.home() + QStringLiteral("/home chime.mp3"), "ID3");
    writeFile(otherFolder + QStringLiteral("/evening tune.wav"), "RIFF");
    writeFile(m_desktop.configHome() + QStringLiteral("/user-dirs.dirs"),
              "XDG_MUSIC_DIR=\"$HOME/Music Shelf\"\n");

    const auto options = startAndOpenOptions("\"AlarmClock\"=dword:00000001\r\n");
    ASSERT_TRUE(options);
    const QPoint corner = options->geometry.topLeft();
    ASSERT_TRUE(m_desktop.click(corner + kClockTab));

    // No music file chosen yet.
    auto files = openFileDialog(corner);
    ASSERT_TRUE(files);
    ASSERT_TRUE(waitForText(files->geometry, QLatin1String(c.firstShown)));
    ASSERT_TRUE(m_desktop.key(QStringLiteral("Escape")));
    ASSERT_TRUE(closed());

    // Cancelled, it opens there again; now a file of another folder is
    // chosen, its name typed into the dialog's name box.
    files = openFileDialog(corner);
    ASSERT_TRUE(files);
    ASSERT_TRUE(waitForText(files->geometry, QLatin1String(c.firstShown)));
    ASSERT_EQ(m_desktop.runTool(QStringLiteral("xdotool"),
                                {QStringLiteral("type"), QStringLiteral("--delay"),
                                 QStringLiteral("20"), otherFolder + "/evening tune.wav"}),
              0);
    ASSERT_TRUE(m_desktop.key(QStringLiteral("Return")));
    ASSERT_TRUE(closed()) << "the typed file was not taken";

    // The next time it opens where that file is.
    files = openFileDialog(corner);
    ASSERT_TRUE(files);
    ASSERT_TRUE(waitForText(files->geometry, QStringLiteral("evening tune.wav")));
    const QString text = textIn(files->geometry);
    EXPECT_FALSE(DesktopSession::containsNearly(
        text, DesktopSession::normalised(QLatin1String(c.firstShown)), 1))
        << text.toStdString();
    ASSERT_TRUE(m_desktop.key(QStringLiteral("Escape")));
    EXPECT_TRUE(closed());
}

INSTANTIATE_TEST_SUITE_P(
    FirstFolders, MusicDialogOnXfce,
    ::testing::Values(MusicFolderCase{"MusicFolder", true, "harbour bells.mp3"},
                      MusicFolderCase{"NoMusicFolderHome", false, "home chime.mp3"}),
    caseName<MusicFolderCase>);

// The title and the cycle are cut by their columns; resting the pointer on
// a cell shows its whole text in a tip. Tips need the active window, which
// the window manager decides: Xfce's and openbox.
struct TipCase
{
    const char* what;
    Desktop desktop;
};

void PrintTo(const TipCase& c, std::ostream* os)
{
    *os << c.what;
}

class TaskTips : public OptionsPagesDesktop, public ::testing::WithParamInterface<TipCase>
{
protected:
    TaskTips() : OptionsPagesDesktop(GetParam().desktop) {}
};

TEST_P(TaskTips, taskListTipsShowTheWholeTexts)
{
    const QString title = QStringLiteral("Water the plants on the balcony");
    writeFile(m_desktop.dataHome() + QStringLiteral("/Lumet/Tasks.lit"),
              "0,5," + title.toUtf8() + ",2,3,9,30,Stand up,\r\n");
    const auto options = startAndOpenOptions({});
    ASSERT_TRUE(options);
    const QPoint corner = options->geometry.topLeft();
    // Qt shows tips only in the active window: the window manager makes the
    // dialog that, as it opens.
    ASSERT_TRUE(m_desktop.waitUntil([&] { return activeWindow() == options->id; }))
        << "the options dialog is not the active window";
    ASSERT_TRUE(m_desktop.click(corner + kTimerTab));

    const std::pair<QPoint, QString> cells[] = {
        {kFirstTaskTitle, title},
        {kFirstTaskCycle, QStringLiteral("Every week,Wednesday")},
    };
    for (const auto& [cell, text] : cells) {
        SCOPED_TRACE(text.toStdString());
        // Two small moves: a hover needs motion over the cell.
        ASSERT_TRUE(m_desktop.moveMouse(corner + cell - QPoint(6, 0)));
        ASSERT_TRUE(m_desktop.moveMouse(corner + cell));
        std::optional<Window> tip;
        EXPECT_TRUE(m_desktop.waitUntil([&] {
            const auto popups = m_desktop.popupsOf(lumetPid());
            if (!popups.empty())
                tip = popups.front();
            return tip.has_value();
        })) << "no tip";
        if (tip) {
            EXPECT_TRUE(waitForText(tip->geometry, text));
        }
        ASSERT_TRUE(m_desktop.moveMouse(QPoint(900, 700)));
        ASSERT_TRUE(m_desktop.waitUntil([&] { return m_desktop.popupsOf(lumetPid()).empty(); }))
            << "the tip stays";
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, TaskTips,
                         ::testing::Values(TipCase{"Xfce", Desktop::Xfce},
                                           TipCase{"Openbox", Desktop::Openbox}),
                         caseName<TipCase>);

} // namespace
