// SPDX-License-Identifier: GPL-3.0-or-later
// The full-screen player as a user meets it: started with /s on a real
// desktop, ended by keys, the mouse, the password or a signal.
#include "SwfActions.h"
#include "shared/DataFolder.h"
#include "shared/Password.h"
#include "shared/TextListFile.h"
#include "support/DesktopSession.h"
#include "support/LumetSettingsFile.h"
#include "tools/swfmake/MovieDescription.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Window = DesktopSession::Window;

const QString Nimbra = QStringLiteral(LUMET_APP_DIR "/nimbra");
const QString Recorder = QStringLiteral(LUMET_BINARY_DIR "/tests/desktop/key_recorder_probe");
// Well past the 2-second start-up grace, on a loaded machine too.
constexpr int AfterGraceMs = 2600;
// The web engine's start on a loaded machine, which holds the player's event
// loop up: the first frame of a movie, the first reaction to input.
constexpr int ReactionMs = 90000;

class NimbraDesktop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DesktopSession::Options options;
        options.tray = false;
        m_desktop = std::make_unique<DesktopSession>(options);
        ASSERT_TRUE(m_desktop->start()) << m_desktop->lastError().toStdString();
        m_movies = m_desktop->root() + QStringLiteral("/movies/");
        ASSERT_TRUE(QDir().mkpath(m_movies));
        for (const char* name : {"A.swf", "B.swf", "C.swf"}) {
            QFile file(m_movies + QLatin1String(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        const DataFolder data(m_desktop->dataHome() + QStringLiteral("/Lumet"));
        ASSERT_TRUE(data.make());
        SaveTextList(data.movieListFile(),
                     {m_movies + "A.swf", m_movies + "B.swf", m_movies + "C.swf"});
    }

    void TearDown() override
    {
        if (HasFailure() && m_desktop) {
            std::cerr << "screenshot: "
                      << m_desktop->saveScreenshot(QStringLiteral("failure")).toStdString() << "\n";
            if (m_nimbra)
                std::cerr << "nimbra: " << m_desktop->programLog(m_nimbra).toStdString() << "\n";
        }
    }

    LumetSettingsFile settings() const
    {
        return LumetSettingsFile(m_desktop->configHome() + QStringLiteral("/Orvane/registry.reg"));
    }
    // The settings before the start: the stored movie (B unless said) and
    // `values`.
    void writeSettings(const QByteArray& values = {}, const char* stored = "B.swf")
    {
        settings().write(QStringLiteral(LUMET_APP_DIR "/"), "\"ScreenSaverFile\"=\"" +
                                                                (m_movies + stored).toUtf8() +
                                                                "\"\r\n" + values);
    }

    QProcess* start(const QStringList& args = {QStringLiteral("/s")})
    {
        m_started.start();
        QProcess* p = m_desktop->startProgram(Nimbra, args);
        EXPECT_NE(p, nullptr) << m_desktop->lastError().toStdString();
        return p;
    }

    // Starts the player and waits for its cover over the whole screen.
    void startCovered()
    {
        m_nimbra = start();
        ASSERT_NE(m_nimbra, nullptr);
        ASSERT_TRUE(m_desktop->waitUntil([&] { return cover().has_value(); }))
            << m_desktop->programLog(m_nimbra).toStdString();
    }

    std::optional<Window> windowOf(QProcess* p, const QRect& geometry) const
    {
        for (const Window& w : m_desktop->windowsOf(p->processId()))
            if (w.viewable && w.geometry == geometry)
                return w;
        return std::nullopt;
    }
    std::optional<Window> cover() const { return windowOf(m_nimbra, QRect(0, 0, 1024, 768)); }
    std::optional<Window> prompt() const
    {
        for (const Window& w : m_desktop->windowsOf(m_nimbra->processId()))
            if (w.viewable && w.name == QLatin1String("Restore Password"))
                return w;
        return std::nullopt;
    }

    // Presses `key` until the player reacts (`done`): while the player
    // library loads, a loaded machine may hold its event loop up for long
    // (over 30 s seen while a package was being built beside it).
    bool pressUntil(const QString& key, const std::function<bool()>& done)
    {
        return m_desktop->waitUntil([&] { return done() || (m_desktop->key(key) && false); },
                                    ReactionMs, 700);
    }

    void waitForGraceToEnd()
    {
        ASSERT_TRUE(m_desktop->waitUntil([&] { return m_started.elapsed() > AfterGraceMs; }));
    }

    static bool ended(QProcess* p)
    {
        return p->state() == QProcess::NotRunning || p->waitForFinished(10);
    }
    // Whether `p` ends within `ms`.
    bool endsWithin(QProcess* p, int ms) const
    {
        return m_desktop->waitUntil([&] { return ended(p); }, ms);
    }

    QList<qint64> childrenOf(qint64 pid) const
    {
        QList<qint64> children;
        QFile file(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& id : file.readAll().split(' '))
                if (!id.trimmed().isEmpty())
                    children << id.trimmed().toLongLong();
        return children;
    }

    std::unique_ptr<DesktopSession> m_desktop;
    QString m_movies;
    QProcess* m_nimbra = nullptr;
    QElapsedTimer m_started;
};

TEST_F(NimbraDesktop, OrderModePlaysAfterTheStoredMovieAndALetterStoresIt)
{
    writeSettings("\"ScreenPlayMode\"=dword:00000001\r\n");
    startCovered();
    // No window manager's frame, binding or desktop switch reaches it.
    EXPECT_TRUE(cover()->overrideRedirect);

    waitForGraceToEnd();
    ASSERT_TRUE(pressUntil(QStringLiteral("a"), [&] { return ended(m_nimbra); }));
    EXPECT_EQ(m_nimbra->exitCode(), 0);
    EXPECT_EQ(settings().storedString(QStringLiteral("ScreenSaverFile")), m_movies + "C.swf");

    // The next run goes on with the first entry.
    startCovered();
    waitForGraceToEnd();
    ASSERT_TRUE(pressUntil(QStringLiteral("b"), [&] { return ended(m_nimbra); }));
    EXPECT_EQ(settings().storedString(QStringLiteral("ScreenSaverFile")), m_movies + "A.swf");
}

TEST_F(NimbraDesktop, AMissingListEntryIsSkipped)
{
    writeSettings("\"ScreenPlayMode\"=dword:00000001\r\n");
    ASSERT_TRUE(QFile::remove(m_movies + "C.swf"));
    startCovered();
    m_desktop->stopProgram(m_nimbra);
    EXPECT_EQ(settings().storedString(QStringLiteral("ScreenSaverFile")), m_movies + "A.swf");
}

TEST_F(NimbraDesktop, InputInTheFirstTwoSecondsIsIgnored)
{
    writeSettings("\"ScreenRestore\"=dword:00000002\r\n");
    // The player counts its grace from just before it shows its cover, not
    // from the process's start (which a loaded machine stretches): input
    // sent as soon as the cover appears is well inside it.
    startCovered();
    QElapsedTimer sinceCover;
    sinceCover.start();
    m_desktop->key(QStringLiteral("a"));
    m_desktop->moveMouse({100, 100});
    m_desktop->moveMouse({300, 300});
    m_desktop->click({300, 300});
    // Still there once the grace is over, with time for input the busy
    // player took late.
    ASSERT_TRUE(m_desktop->waitUntil([&] { return sinceCover.elapsed() > AfterGraceMs; }));
    EXPECT_FALSE(endsWithin(m_nimbra, 1500)) << "input in the grace ended it";
    // The same input ends it now: the grace, not a lost input, kept it.
    ASSERT_TRUE(pressUntil(QStringLiteral("a"), [&] { return ended(m_nimbra); }));
    EXPECT_EQ(m_nimbra->exitCode(), 0);
}

TEST_F(NimbraDesktop, TheMouseEndsItOnlyWhenAsked)
{
    // After the first move, which only records where the pointer is: a move
    // elsewhere or a click at that place.
    struct Case
    {
        const char* restore;
        bool click;
        bool ends;
    };
    const Case cases[] = {
        {"1", false, false},
        {"1", true, false},
        {"2", false, true},
        {"2", true, true},
    };
    int x = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "ScreenRestore " << c.restore << (c.click ? ", click" : ", move"));
        writeSettings(QByteArray("\"ScreenRestore\"=dword:0000000") + c.restore + "\r\n");
        startCovered();
        waitForGraceToEnd();
        // Input is seen at once only once the web engine has loaded: a
        // first move that wrongly ended it would be missed before.
        ASSERT_TRUE(m_desktop->waitUntil(
            [&] { return !childrenOf(m_nimbra->processId()).isEmpty(); }, ReactionMs));
        x += 40; // a place the pointer has not been at
        m_desktop->moveMouse({x, 100});
        EXPECT_FALSE(endsWithin(m_nimbra, 1500)) << "the first move ended it";
        if (c.click)
            m_desktop->click({x, 100});
        else
            m_desktop->moveMouse({x, 300});
        if (c.ends) {
            EXPECT_TRUE(endsWithin(m_nimbra, ReactionMs));
        } else {
            EXPECT_FALSE(endsWithin(m_nimbra, 1500));
            m_desktop->key(QStringLiteral("a"));
            EXPECT_TRUE(endsWithin(m_nimbra, ReactionMs));
        }
        if (!ended(m_nimbra))
            m_desktop->stopProgram(m_nimbra);
    }
}

TEST_F(NimbraDesktop, SwallowedKeysNeitherEndItNorReachAnotherWindow)
{
    writeSettings();
    QProcess* recorder = m_desktop->startProgram(Recorder);
    ASSERT_NE(recorder, nullptr);
    ASSERT_TRUE(m_desktop->waitUntil([&] {
        return windowOf(recorder, QRect()).has_value() ||
               !m_desktop->windowsOf(recorder->processId()).empty();
    }));
    // The recorder is there and takes keys.
    ASSERT_TRUE(m_desktop->waitUntil(
        [&] {
            m_desktop->key(QStringLiteral("x"));
            return m_desktop->programLog(recorder).contains(QStringLiteral("key"));
        },
        15000));
    const qsizetype before = m_desktop->programLog(recorder).size();

    startCovered();
    waitForGraceToEnd();
    ASSERT_TRUE(m_desktop->key(QStringLiteral(
        "Escape Tab F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12 Delete Super_L Super_R Menu Control_L "
        "Control_R ctrl+Delete KP_Delete KP_Tab KP_F1 KP_F2 KP_F3 KP_F4")));
    EXPECT_FALSE(endsWithin(m_nimbra, 1500));
    EXPECT_EQ(m_desktop->programLog(recorder).size(), before)
        << m_desktop->programLog(recorder).toStdString();

    ASSERT_TRUE(m_desktop->key(QStringLiteral("a")));
    EXPECT_TRUE(endsWithin(m_nimbra, 10000));
    EXPECT_EQ(m_desktop->programLog(recorder).size(), before);
}

TEST_F(NimbraDesktop, ThePasswordPromptTakesKeysAndOnlyTheRightPasswordEndsIt)
{
    writeSettings("\"ScreenPassword\"=\"" + HashPassword(QStringLiteral("pw")).toUtf8() + "\"\r\n");
    startCovered();
    waitForGraceToEnd();

    ASSERT_TRUE(pressUntil(QStringLiteral("a"), [&] { return prompt().has_value(); }));
    // Presses that came after the prompt opened went into its box.
    ASSERT_TRUE(m_desktop->key(QStringLiteral("End BackSpace BackSpace BackSpace BackSpace")));
    ASSERT_TRUE(m_desktop->key(QStringLiteral("w r o n g Return")));
    ASSERT_TRUE(m_desktop->waitUntil([&] { return !prompt().has_value(); }, 15000));
    EXPECT_FALSE(endsWithin(m_nimbra, 1000));
    // Nothing says it was wrong: the cover is all there is.
    for (const Window& w : m_desktop->windowsOf(m_nimbra->processId()))
        EXPECT_TRUE(!w.viewable || w.geometry == QRect(0, 0, 1024, 768)) << w.name.toStdString();

    ASSERT_TRUE(pressUntil(QStringLiteral("a"), [&] { return prompt().has_value(); }));
    ASSERT_TRUE(m_desktop->key(QStringLiteral("End BackSpace BackSpace BackSpace BackSpace")));
    ASSERT_TRUE(m_desktop->key(QStringLiteral("p w Return")));
    EXPECT_TRUE(endsWithin(m_nimbra, 10000));
    EXPECT_EQ(m_nimbra->exitCode(), 0);
}

TEST_F(NimbraDesktop, ATaskManagerIsClosedAndThePromptLeftAloneCloses)
{
    writeSettings("\"ScreenPassword\"=\"pw\"\r\n");
    startCovered();
    waitForGraceToEnd();
    ASSERT_TRUE(pressUntil(QStringLiteral("a"), [&] { return prompt().has_value(); }));
    QElapsedTimer promptUp;
    promptUp.start();

    // Task managers by name: one whose window says whose it is, and one
    // whose window does not (found through the X server).
    struct Manager
    {
        const char* name;
        QStringList args;
        const char* saysFirst;
    };
    const Manager managers[] = {
        {"lxtask", {}, "closed"},
        {"qps", {QStringLiteral("--no-pid")}, "shown without a pid"},
    };
    for (const Manager& m : managers) {
        SCOPED_TRACE(m.name);
        const QString taskManager = m_desktop->root() + QLatin1Char('/') + QLatin1String(m.name);
        ASSERT_TRUE(QFile::link(Recorder, taskManager));
        QProcess* manager = m_desktop->startProgram(taskManager, m.args);
        ASSERT_NE(manager, nullptr);
        EXPECT_TRUE(endsWithin(manager, 15000));
        const QString log = m_desktop->programLog(manager);
        EXPECT_TRUE(log.contains(QLatin1String(m.saysFirst)) &&
                    log.contains(QStringLiteral("closed")))
            << log.toStdString();
    }

    // The prompt goes by itself after 30 s; the player runs on.
    ASSERT_TRUE(m_desktop->waitUntil([&] { return !prompt().has_value(); }, 60000));
    // Seen a little late, as the prompt itself is.
    EXPECT_GE(promptUp.elapsed(), 25000);
    EXPECT_FALSE(ended(m_nimbra));
    ASSERT_TRUE(cover().has_value());

    // Without the prompt, a task manager is left alone.
    ASSERT_TRUE(QDir().mkpath(m_desktop->root() + QStringLiteral("/later")));
    const QString later = m_desktop->root() + QStringLiteral("/later/lxtask");
    ASSERT_TRUE(QFile::link(Recorder, later));
    QProcess* manager = m_desktop->startProgram(later);
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(m_desktop->waitUntil([&] {
        for (const Window& w : m_desktop->windowsOf(manager->processId()))
            if (w.viewable)
                return true;
        return false;
    }));
    EXPECT_FALSE(endsWithin(manager, 2000)) << m_desktop->programLog(manager).toStdString();
}

TEST_F(NimbraDesktop, ASecondStartEndsAtOnceAndLeavesTheFirstAlone)
{
    writeSettings();
    startCovered();
    QProcess* second = start();
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(endsWithin(second, 10000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(m_desktop->windowsOf(second->processId()).empty());
    EXPECT_FALSE(ended(m_nimbra));
    EXPECT_TRUE(cover().has_value());
}

TEST_F(NimbraDesktop, AnUnknownModeShowsNothingAndEndsWithOne)
{
    writeSettings();
    // Its usage, told on the standard error.
    for (const char* line :
         {R"(^Usage: nimbra \[mode\]$)", R"(^(/s|/c|/p ID|-root|-window-id ID)  )"})
        m_desktop->allowWarnings(QLatin1String(line));
    for (const char* mode : {"/x", "--help"}) {
        QProcess* p = start({QLatin1String(mode)});
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(endsWithin(p, 10000));
        EXPECT_EQ(p->exitCode(), 1) << mode;
        EXPECT_TRUE(m_desktop->programLog(p).contains(QStringLiteral("/s"))) << mode;
        EXPECT_TRUE(m_desktop->windowsOf(p->processId()).empty());
    }
}

TEST_F(NimbraDesktop, SigtermEndsItCleanlyAndStoresTheMovie)
{
    writeSettings("\"ScreenPlayMode\"=dword:00000001\r\n");
    startCovered();
    // The player's web engine has started its processes.
    QList<qint64> children;
    ASSERT_TRUE(m_desktop->waitUntil(
        [&] {
            children = childrenOf(m_nimbra->processId());
            return !children.isEmpty();
        },
        60000));
    EXPECT_TRUE(m_desktop->stopProgram(m_nimbra)) << "ended on SIGTERM alone";
    EXPECT_EQ(m_nimbra->exitCode(), 0);
    EXPECT_EQ(settings().storedString(QStringLiteral("ScreenSaverFile")), m_movies + "C.swf");
    // None of them is left behind.
    for (qint64 child : children)
        EXPECT_TRUE(m_desktop->waitUntil(
            [&] {
                // Gone, or a zombie waiting for whoever reaps it.
                QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
                if (!stat.open(QIODevice::ReadOnly))
                    return true;
                const QByteArray line = stat.readAll();
                return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
            },
            10000))
            << child;
}

// A window of the player's that is up before the cover: its start-up box.
std::optional<Window> startUpBox(const DesktopSession& desktop, QProcess* nimbra)
{
    for (const Window& w : desktop.windowsOf(nimbra->processId()))
        if (w.viewable && w.geometry.width() < 1024)
            return w;
    return std::nullopt;
}

// What stands where the player reads at its start, and makes it show a box
// first; a FIFO must neither hang the start nor hold the box's end.
struct StartUpBoxCase
{
    const char* what;
    std::function<void(NimbraDesktop&)> prepare;
};

class NimbraStartUpBox : public NimbraDesktop
{
protected:
    QString listFile() const
    {
        return DataFolder(m_desktop->dataHome() + QStringLiteral("/Lumet")).movieListFile();
    }
    void makeFifo(const QString& path) const
    {
        QFile::remove(path);
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
    }
    QString settingsPath() const
    {
        return m_desktop->configHome() + QStringLiteral("/Orvane/registry.reg");
    }

    static const std::vector<StartUpBoxCase>& cases()
    {
        static const std::vector<StartUpBoxCase> all = {
            {"lumet never ran",
             [](NimbraDesktop& t) {
                 auto& self = static_cast<NimbraStartUpBox&>(t);
                 self.settings().write(QString(), "\"ScreenSaverFile\"=\"/m/a.swf\"");
             }},
            {"a FIFO as the stored movie",
             [](NimbraDesktop& t) {
                 auto& self = static_cast<NimbraStartUpBox&>(t);
                 self.makeFifo(self.m_movies + QStringLiteral("fifo.swf"));
                 SaveTextList(self.listFile(), {self.m_movies + QStringLiteral("fifo.swf")});
                 self.writeSettings("\"ScreenPlayMode\"=dword:00000003\r\n", "fifo.swf");
             }},
            {"a FIFO as the movie list",
             [](NimbraDesktop& t) {
                 auto& self = static_cast<NimbraStartUpBox&>(t);
                 self.writeSettings();
                 self.makeFifo(self.listFile());
             }},
            {"a folder as the settings file",
             [](NimbraDesktop& t) {
                 auto& self = static_cast<NimbraStartUpBox&>(t);
                 QFile::remove(self.settingsPath());
                 ASSERT_TRUE(QDir().mkpath(self.settingsPath()));
             }},
        };
        return all;
    }
};

TEST_F(NimbraStartUpBox, SigtermEndsThePlayerWhileItsStartUpBoxIsUp)
{
    for (const StartUpBoxCase& c : cases()) {
        SCOPED_TRACE(c.what);
        // Each row on the files as SetUp leaves them.
        if (QFileInfo(settingsPath()).isDir()) {
            ASSERT_TRUE(QDir(settingsPath()).removeRecursively());
        }
        QFile::remove(listFile());
        SaveTextList(listFile(), {m_movies + "A.swf", m_movies + "B.swf", m_movies + "C.swf"});
        c.prepare(*this);
        m_nimbra = start();
        ASSERT_NE(m_nimbra, nullptr);
        ASSERT_TRUE(m_desktop->waitUntil(
            [&] { return startUpBox(*m_desktop, m_nimbra).has_value(); }, ReactionMs))
            << m_desktop->programLog(m_nimbra).toStdString();
        const QList<qint64> children = childrenOf(m_nimbra->processId());
        EXPECT_TRUE(m_desktop->stopProgram(m_nimbra, 30000)) << "ended on SIGTERM alone";
        for (qint64 child : children)
            EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/%1/exe").arg(child))) << child;
    }
}

TEST_F(NimbraStartUpBox, AFifoAsTheStoredMovieIsAMissingMovieAndAKeyStillEndsThePlayer)
{
    cases()[1].prepare(*this);
    m_nimbra = start();
    ASSERT_NE(m_nimbra, nullptr);
    // "The lumet file does not exist." first; its OK takes Return.
    ASSERT_TRUE(m_desktop->waitUntil([&] { return startUpBox(*m_desktop, m_nimbra).has_value(); },
                                     ReactionMs))
        << m_desktop->programLog(m_nimbra).toStdString();
    ASSERT_TRUE(pressUntil(QStringLiteral("Return"), [&] { return cover().has_value(); }));
    m_started.restart();
    waitForGraceToEnd();
    ASSERT_TRUE(pressUntil(QStringLiteral("a"), [&] { return ended(m_nimbra); }));
    EXPECT_EQ(m_nimbra->exitCode(), 0);
}

// Return on a box that comes up before the player runs is the box's: one
// press closes it, even once the grace is long over, and it is no exit
// input (no password prompt opens over it, the player runs on).
TEST_F(NimbraStartUpBox, OneReturnClosesItAndIsNoExitInput)
{
    struct Case
    {
        const char* what;
        bool lumetNeverRan; // else the stored movie is missing
        bool playerRuns;    // after the box
    };
    const Case rows[] = {{"lumet never ran", true, false}, {"a missing movie", false, true}};
    for (const Case& c : rows) {
        SCOPED_TRACE(c.what);
        const QByteArray password =
            "\"ScreenPassword\"=\"" + HashPassword(QStringLiteral("pw")).toUtf8() + "\"\r\n";
        if (c.lumetNeverRan)
            settings().write(QString(), "\"ScreenSaverFile\"=\"/m/a.swf\"\r\n" + password);
        else
            writeSettings("\"ScreenPlayMode\"=dword:00000003\r\n" + password, "gone.swf");
        m_nimbra = start();
        ASSERT_NE(m_nimbra, nullptr);
        std::optional<Window> box;
        ASSERT_TRUE(m_desktop->waitUntil(
            [&] { return (box = startUpBox(*m_desktop, m_nimbra)).has_value(); }, ReactionMs))
            << m_desktop->programLog(m_nimbra).toStdString();
        ASSERT_TRUE(m_desktop->waitUntil([&] {
            QByteArray focus;
            m_desktop->runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")},
                               &focus);
            return focus.trimmed().toULongLong() == box->id;
        })) << "the box never got the focus";
        // Up for longer than the grace.
        m_started.restart();
        waitForGraceToEnd();
        ASSERT_TRUE(m_desktop->key(QStringLiteral("Return")));
        ASSERT_TRUE(m_desktop->waitUntil(
            [&] { return !startUpBox(*m_desktop, m_nimbra).has_value() || ended(m_nimbra); },
            15000))
            << "one Return did not close the box";
        if (!c.playerRuns) {
            EXPECT_TRUE(endsWithin(m_nimbra, 15000));
            EXPECT_EQ(m_nimbra->exitCode(), 0);
            continue;
        }
        ASSERT_TRUE(m_desktop->waitUntil([&] { return cover().has_value(); }))
            << m_desktop->programLog(m_nimbra).toStdString();
        EXPECT_FALSE(
            m_desktop->waitUntil([&] { return prompt().has_value() || ended(m_nimbra); }, 2000))
            << "the box's Return counted as exit input";
        // Input counts now that the player runs.
        m_started.restart();
        waitForGraceToEnd();
        ASSERT_TRUE(pressUntil(QStringLiteral("a"), [&] { return prompt().has_value(); }));
        ASSERT_TRUE(m_desktop->key(QStringLiteral("p w Return")));
        EXPECT_TRUE(endsWithin(m_nimbra, 15000));
    }
}

TEST_F(NimbraDesktop, TwoMonitorsAreBothCovered)
{
    writeSettings();
    ASSERT_EQ(m_desktop->runTool(QStringLiteral("xrandr"),
                                 {"--setmonitor", "left", "512/135x768/203+0+0", "none"}),
              0);
    ASSERT_EQ(m_desktop->runTool(QStringLiteral("xrandr"),
                                 {"--setmonitor", "right", "512/135x768/203+512+0", "none"}),
              0);
    m_nimbra = start();
    ASSERT_NE(m_nimbra, nullptr);
    ASSERT_TRUE(m_desktop->waitUntil([&] {
        return windowOf(m_nimbra, QRect(0, 0, 512, 768)) &&
               windowOf(m_nimbra, QRect(512, 0, 512, 768));
    })) << m_desktop->programLog(m_nimbra).toStdString();
    const QImage shot = m_desktop->grab(QRect(0, 0, 1024, 768));
    EXPECT_EQ(shot.pixelColor(256, 384), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(768, 384), QColor(Qt::black));
}

// Movies of our own, each a plain stage of one colour, played by the real
// player: which one plays is read off the screen's centre.
class NimbraMovieDesktop : public NimbraDesktop
{
protected:
    static constexpr int FirstFrameMs = ReactionMs;

    // A stretch of frames in one colour.
    struct Stretch
    {
        QColor colour;
        int first;
        int last;
    };

    // The stage filled by a shape per stretch: the picture on screen is the
    // movie's. With `stop`, the movie stops itself on that frame.
    void writeMovie(const char* name, int frames, const QList<Stretch>& stretches,
                    std::optional<int> stop = {})
    {
        QString description =
            QStringLiteral("movie width=160 height=120 rate=24 frames=%1 version=8\n"
                           "background %2\n")
                .arg(frames)
                .arg(stretches.front().colour.name());
        if (stop)
            description += QStringLiteral("stop %1\n").arg(*stop);
        for (qsizetype i = 0; i < stretches.size(); ++i) {
            const Stretch& s = stretches[i];
            description += QStringLiteral("shape box%1 fill=%2\n  rect 0 0 160 120\nend\n"
                                          "object b%1 shape=box%1 depth=%3 frames=%4-%5\nend\n")
                               .arg(i)
                               .arg(s.colour.name())
                               .arg(i + 1)
                               .arg(s.first)
                               .arg(s.last);
        }
        QFile file(m_movies + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(swfmake::writeMovie(swfmake::parseMovieDescription(description)));
    }
    void writeMovie(const char* name, int frames, QColor colour)
    {
        writeMovie(name, frames, {{colour, 1, frames}});
    }

    // The movie `name` with `actions` added to its first frame.
    void addFirstFrameActions(const char* name, const swfmake::ActionWriter& actions)
    {
        QFile file(m_movies + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray swf = file.readAll();
        ASSERT_TRUE(swf.startsWith("FWS"));
        const auto u8 = [&](qsizetype at) { return int(static_cast<unsigned char>(swf[at])); };
        qsizetype at = 8 + (5 + 4 * (u8(8) >> 3) + 7) / 8 + 4;
        while (at + 2 <= swf.size() && ((u8(at) | u8(at + 1) << 8) >> 6) != swfmake::TagShowFrame) {
            qsizetype length = (u8(at) | u8(at + 1) << 8) & 0x3f;
            at += 2;
            if (length == 0x3f) {
                length = u8(at) | u8(at + 1) << 8 | u8(at + 2) << 16;
                at += 4;
            }
            at += length;
        }
        ASSERT_LT(at, swf.size()) << "no first frame";
        swf.insert(at, swfmake::doActionTag(actions));
        const auto size = static_cast<std::uint32_t>(swf.size());
        for (int i = 0; i < 4; ++i)
            swf[4 + i] = static_cast<char>((size >> (8 * i)) & 0xff);
        ASSERT_TRUE(file.seek(0));
        file.write(swf);
    }

    bool centreIs(QColor want) const
    {
        const QColor got = m_desktop->grab(QRect(512, 384, 1, 1)).pixelColor(0, 0);
        return qAbs(got.red() - want.red()) < 12 && qAbs(got.green() - want.green()) < 12 &&
               qAbs(got.blue() - want.blue()) < 12;
    }
    bool showsWithin(QColor colour, int ms) const
    {
        return m_desktop->waitUntil([&] { return centreIs(colour); }, ms, 100);
    }

    const QColor red{200, 30, 30};
    const QColor blue{30, 30, 200};
    const QColor green{30, 200, 30};
};

TEST_F(NimbraMovieDesktop, ALongMovieGoesOnAtItsEndAShortOneAfterTheMinutes)
{
    writeMovie("A.swf", 51, red);  // about 2 s, then the next
    writeMovie("B.swf", 50, blue); // loops for the minute
    writeMovie("C.swf", 10, green);
    writeSettings("\"ScreenPlayMode\"=dword:00000001\r\n\"ScreenPlayCount\"=dword:00000002\r\n"
                  "\"ScreenPlayTime\"=dword:00000001\r\n",
                  "C.swf");
    startCovered();
    ASSERT_TRUE(showsWithin(red, FirstFrameMs));
    // Long before the minute a short movie would get.
    ASSERT_TRUE(showsWithin(blue, 30000));
    // A long one would have made way after 2 s.
    EXPECT_FALSE(showsWithin(green, 40000));
    EXPECT_TRUE(centreIs(blue));
    EXPECT_TRUE(showsWithin(green, 60000));
    EXPECT_FALSE(ended(m_nimbra));
    m_desktop->stopProgram(m_nimbra);
    EXPECT_EQ(settings().storedString(QStringLiteral("ScreenSaverFile")), m_movies + "C.swf");
}

// A movie of its own on _level0.onEnterFrame, as many old ones are: its end
// is still seen, and the next movie comes.
TEST_F(NimbraMovieDesktop, AMovieWithItsOwnEnterFrameHandlerGoesOnAtItsEnd)
{
    writeMovie("A.swf", 60, red); // 2.5 s
    swfmake::ActionWriter handler;
    handler.getVariable(QStringLiteral("_level0"));
    handler.push({QStringLiteral("onEnterFrame")});
    handler.defineFunction(QString(), {}, swfmake::ActionWriter());
    handler.op(swfmake::ActionSetMember);
    addFirstFrameActions("A.swf", handler);
    writeMovie("B.swf", 10, blue);
    writeSettings("\"ScreenPlayMode\"=dword:00000001\r\n\"ScreenPlayCount\"=dword:00000002\r\n"
                  "\"ScreenPlayTime\"=dword:00000001\r\n",
                  "C.swf");
    startCovered();
    ASSERT_TRUE(showsWithin(red, FirstFrameMs));
    EXPECT_TRUE(showsWithin(blue, 20000));
    EXPECT_FALSE(ended(m_nimbra));
}

TEST_F(NimbraMovieDesktop, AMovieThatStopsItselfEarlyIsPlayedOn)
{
    // Red up to frame 20, where it stops itself, blue after it. Only the
    // watch of a long movie gets it past frame 20.
    writeMovie("A.swf", 60, {{red, 1, 20}, {blue, 21, 60}}, 20);
    writeSettings("\"ScreenPlayMode\"=dword:00000001\r\n", "C.swf");
    startCovered();
    ASSERT_TRUE(showsWithin(red, FirstFrameMs));
    EXPECT_TRUE(showsWithin(blue, 15000));
    EXPECT_FALSE(ended(m_nimbra));
}

TEST_F(NimbraMovieDesktop, OneMoviePerRunLoopsAndAKilledRendererLeavesCoverAndPrompt)
{
    writeMovie("A.swf", 51, red);
    writeMovie("B.swf", 10, blue);
    writeSettings("\"ScreenPlayMode\"=dword:00000001\r\n\"ScreenPassword\"=\"pw\"\r\n", "C.swf");
    startCovered();
    ASSERT_TRUE(showsWithin(red, FirstFrameMs));
    // Several times its length: still the same movie.
    EXPECT_FALSE(showsWithin(blue, 6000));
    EXPECT_TRUE(centreIs(red));

    // Every process the player started (the web engine's) is killed.
    const QList<qint64> children = childrenOf(m_nimbra->processId());
    ASSERT_FALSE(children.isEmpty());
    // The engine says it lost its helpers.
    m_desktop->allowWarnings(
        QStringLiteral(R"(:ERROR:zygote_communication_linux\.cc\(\d+\)\] Failed to send )"
                       R"(GetTerminationStatus message to zygote$)"));
    for (qint64 child : children)
        ::kill(pid_t(child), SIGKILL);
    EXPECT_FALSE(endsWithin(m_nimbra, 1000));
    ASSERT_TRUE(cover().has_value());
    ASSERT_TRUE(m_desktop->key(QStringLiteral("a")));
    ASSERT_TRUE(m_desktop->waitUntil([&] { return prompt().has_value(); }, 15000));
    ASSERT_TRUE(m_desktop->key(QStringLiteral("p w Return")));
    EXPECT_TRUE(endsWithin(m_nimbra, 10000));
}

// A list with an entry that is no movie (or a long movie cut short)
// between two movies: the entry counts as played at once, and the others
// play by the mode's rules.
TEST_F(NimbraMovieDesktop, AnEntryThatIsNoMovieIsPassedOverInEveryMode)
{
    struct Case
    {
        const char* what;
        int mode;
        int count;
        bool cutShort; // B is a long movie cut short, else text
    };
    const Case rows[] = {
        {"order, several movies", 1, 2, false},
        {"order, several movies, cut short", 1, 2, true},
        {"random, several movies", 2, 2, false},
        {"order, one movie per run", 1, 1, false},
    };
    for (const Case& c : rows) {
        SCOPED_TRACE(c.what);
        writeMovie("A.swf", 60, red); // 2.5 s each
        writeMovie("C.swf", 60, blue);
        QFile b(m_movies + "B.swf");
        ASSERT_TRUE(b.open(QIODevice::WriteOnly));
        if (c.cutShort) {
            writeMovie("whole.swf", 200, green);
            QFile whole(m_movies + "whole.swf");
            ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
            const QByteArray bytes = whole.readAll();
            b.write(bytes.left(bytes.size() * 4 / 10));
        } else {
            b.write("These are not the movies you are looking for.\n");
        }
        b.close();
        const QByteArray values = QStringLiteral("\"ScreenPlayMode\"=dword:%1\r\n"
                                                 "\"ScreenPlayCount\"=dword:%2\r\n")
                                      .arg(c.mode, 8, 10, QLatin1Char('0'))
                                      .arg(c.count, 8, 10, QLatin1Char('0'))
                                      .toLatin1();
        if (c.count == 1) {
            // This run plays B alone: black until input.
            writeSettings(values, "A.swf");
            startCovered();
            EXPECT_FALSE(
                m_desktop->waitUntil([&] { return centreIs(red) || centreIs(blue); }, 8000));
            EXPECT_TRUE(centreIs(Qt::black));
            waitForGraceToEnd();
            ASSERT_TRUE(pressUntil(QStringLiteral("a"), [&] { return ended(m_nimbra); }));
            // Stored as the one this run took, so the order goes on after it.
            EXPECT_EQ(settings().storedString(QStringLiteral("ScreenSaverFile")),
                      m_movies + "B.swf");
            startCovered();
            EXPECT_TRUE(showsWithin(blue, FirstFrameMs)) << "the next run did not play C";
        } else if (c.mode == 1) {
            writeSettings(values, "C.swf");
            startCovered();
            ASSERT_TRUE(showsWithin(red, FirstFrameMs));
            // A's 2.5 s, then B passed over (a cut-short one after a few
            // seconds standing still), then C.
            EXPECT_TRUE(showsWithin(blue, 20000)) << "stalled after A";
            EXPECT_TRUE(showsWithin(red, 20000)) << "stalled after C";
        } else {
            // Which entry a draw takes is the clock's: more entries that are
            // no movie make sure some are drawn, and none may hold the run.
            QStringList list{m_movies + "A.swf", m_movies + "B.swf", m_movies + "C.swf"};
            for (const char* name : {"D.swf", "E.swf", "F.swf"}) {
                ASSERT_TRUE(QFile::copy(m_movies + "B.swf", m_movies + name));
                list.append(m_movies + name);
            }
            SaveTextList(
                DataFolder(m_desktop->dataHome() + QStringLiteral("/Lumet")).movieListFile(), list);
            writeSettings(values, "C.swf");
            startCovered();
            ASSERT_TRUE(m_desktop->waitUntil([&] { return centreIs(red) || centreIs(blue); },
                                             FirstFrameMs, 100));
            QElapsedTimer run, sinceMovie;
            run.start();
            sinceMovie.start();
            qint64 longestBlack = 0;
            m_desktop->waitUntil(
                [&] {
                    if (centreIs(red) || centreIs(blue))
                        sinceMovie.restart();
                    longestBlack = std::max(longestBlack, sinceMovie.elapsed());
                    return run.elapsed() > 20000;
                },
                60000, 100);
            EXPECT_LT(longestBlack, 8000) << "a draw held the run";
        }
        EXPECT_FALSE(ended(m_nimbra));
        m_desktop->stopProgram(m_nimbra);
    }
}

} // namespace
