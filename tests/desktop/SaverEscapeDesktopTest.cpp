// SPDX-License-Identifier: GPL-3.0-or-later
// The full-screen player with an exit password against everything another
// program or the user may try to get past it: the window manager's buttons
// and mouse bindings, a grab held before it starts or snatched while it runs,
// and its windows unmapped, minimised, moved to another desktop or asked to
// close. Each row is one attempt on a fresh desktop; after it, no pixel of the
// desktop (a magenta wallpaper, a green window) shows, no key reached another
// window, and the right password still ends the saver.
#include "shared/DataFolder.h"
#include "shared/TextListFile.h"
#include "support/CaseName.h"
#include "support/DesktopSession.h"
#include "support/LumetSettingsFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <optional>

namespace {

using Window = DesktopSession::Window;

const QString Nimbra = QStringLiteral(LUMET_APP_DIR "/nimbra");
const QString Recorder = QStringLiteral(LUMET_BINARY_DIR "/tests/desktop/key_recorder_probe");
const QString Thief = QStringLiteral(LUMET_BINARY_DIR "/tests/desktop/grab_thief_probe");
const QRect Screen(0, 0, 1024, 768);
// The two halves, when the test makes two monitors of it.
const QRect LeftCover(0, 0, 512, 768);
const QRect RightCover(512, 0, 512, 768);
// Well past the 2-second start-up grace, on a loaded machine too.
constexpr int AfterGraceMs = 2600;
// The web engine's start on a loaded machine holds the player's event loop
// up: the first reaction to input may come that late.
constexpr int ReactionMs = 90000;
// A window another program unmapped is back within this.
constexpr int RecoverMs = 500;

bool xdotool(DesktopSession& desktop, const QStringList& args)
{
    return desktop.runTool(QStringLiteral("xdotool"), args) == 0;
}
// `button` pressed with Alt held at `at`; with `to`, dragged there.
bool altClick(DesktopSession& desktop, QPoint at, const QString& button,
              std::optional<QPoint> to = {})
{
    QStringList args{"mousemove",
                     QString::number(at.x()),
                     QString::number(at.y()),
                     "keydown",
                     "alt",
                     "mousedown",
                     button};
    if (to)
        args << "mousemove" << QString::number(to->x()) << QString::number(to->y());
    args << "mouseup" << button << "keyup"
         << "alt";
    return xdotool(desktop, args);
}
// A press and, 100 ms later, a release, as a hand clicks.
bool slowClick(DesktopSession& desktop, QPoint at, const QString& button = QStringLiteral("1"))
{
    return xdotool(desktop, {"mousemove", QString::number(at.x()), QString::number(at.y()),
                             "mousedown", button, "sleep", "0.1", "mouseup", button});
}

class SaverEscape : public ::testing::Test
{
protected:
    void SetUp() override { startDesktop(); }

    void startDesktop(bool twoMonitors = false,
                      DesktopSession::Desktop desktop = DesktopSession::Desktop::Openbox)
    {
        DesktopSession::Options options;
        options.tray = false;
        options.desktop = desktop;
        m_desktop = std::make_unique<DesktopSession>(options);
        ASSERT_TRUE(m_desktop->start()) << m_desktop->lastError().toStdString();
        if (twoMonitors) {
            // The left one takes the screen's output, whose own monitor goes:
            // two monitors, no third over both.
            for (const QStringList& monitor :
                 {QStringList{"--setmonitor", "left", "512/135x768/203+0+0", "screen"},
                  QStringList{"--setmonitor", "right", "512/135x768/203+512+0", "none"}})
                ASSERT_EQ(m_desktop->runTool(QStringLiteral("xrandr"), monitor), 0);
        }
        ASSERT_EQ(m_desktop->runTool(QStringLiteral("hsetroot"), {"-solid", "#ff00ff"}), 0);
        const QString movies = m_desktop->root() + QStringLiteral("/movies/");
        ASSERT_TRUE(QDir().mkpath(movies));
        QFile movie(movies + QStringLiteral("A.swf"));
        ASSERT_TRUE(movie.open(QIODevice::WriteOnly));
        const DataFolder data(m_desktop->dataHome() + QStringLiteral("/Lumet"));
        ASSERT_TRUE(data.make());
        SaveTextList(data.movieListFile(), {movies + "A.swf"});
        LumetSettingsFile(m_desktop->configHome() + QStringLiteral("/Orvane/registry.reg"))
            .write(QStringLiteral(LUMET_APP_DIR "/"), "\"ScreenSaverFile\"=\"" +
                                                          (movies + "A.swf").toUtf8() +
                                                          "\"\r\n\"ScreenPassword\"=\"pw\"\r\n");

        // A window that would take every key the saver lets through.
        m_recorder = m_desktop->startProgram(Recorder, {QStringLiteral("--colour=#00ff00")});
        ASSERT_NE(m_recorder, nullptr);
        ASSERT_TRUE(m_desktop->waitUntil(
            [&] {
                m_desktop->key(QStringLiteral("x"));
                return m_desktop->programLog(m_recorder).contains(QStringLiteral("key"));
            },
            15000));
        ASSERT_TRUE(m_desktop->waitUntil([&] { return leaks(m_desktop->grab()) > 0; }));
        m_recorded = m_desktop->programLog(m_recorder).size();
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

    // Pixels that are not the black of the covers, outside the prompt's
    // place: the wallpaper (magenta), the recorder (green), or anything the
    // window manager drew.
    static int leaks(const QImage& shot, const QRect& prompt = {})
    {
        int found = 0;
        for (int y = 0; y < shot.height(); y += 3)
            for (int x = 0; x < shot.width(); x += 3) {
                const QColor c = shot.pixelColor(x, y);
                found += !prompt.contains(x, y) && std::max({c.red(), c.green(), c.blue()}) > 24;
            }
        return found;
    }
    int leaksNow() const
    {
        const std::optional<Window> p = prompt();
        return leaks(m_desktop->grab(), m_prompt.isEmpty() && p ? p->geometry : m_prompt);
    }

    QProcess* start()
    {
        QProcess* p = m_desktop->startProgram(Nimbra, {QStringLiteral("/s")});
        EXPECT_NE(p, nullptr) << m_desktop->lastError().toStdString();
        return p;
    }

    std::optional<Window> windowOf(const QRect& geometry) const
    {
        for (const Window& w : m_desktop->windowsOf(m_nimbra->processId()))
            if (w.viewable && w.geometry == geometry)
                return w;
        return std::nullopt;
    }
    std::optional<Window> named(const QString& name) const
    {
        for (const Window& w : m_desktop->windowsOf(m_nimbra->processId()))
            if (w.viewable && w.name == name && w.geometry.width() < Screen.width())
                return w;
        return std::nullopt;
    }
    std::optional<Window> prompt() const { return named(QStringLiteral("Restore Password")); }

    void startCovered(const QList<QRect>& covers = {Screen})
    {
        m_nimbra = start();
        ASSERT_NE(m_nimbra, nullptr);
        m_started.start();
        m_covers = covers;
        ASSERT_TRUE(m_desktop->waitUntil([&] { return covered(); }))
            << m_desktop->programLog(m_nimbra).toStdString();
    }
    bool covered() const
    {
        for (const QRect& r : m_covers)
            if (!windowOf(r))
                return false;
        return true;
    }
    void waitForGraceToEnd()
    {
        ASSERT_TRUE(m_desktop->waitUntil([&] { return m_started.elapsed() > AfterGraceMs; }));
    }
    // Presses a letter until the prompt is up (the web engine's start may
    // hold the player up for long).
    void openPrompt()
    {
        ASSERT_TRUE(m_desktop->waitUntil(
            [&] { return prompt().has_value() || (m_desktop->key(QStringLiteral("a")) && false); },
            ReactionMs, 700));
        m_prompt = prompt()->geometry;
    }

    static bool ended(QProcess* p)
    {
        return p->state() == QProcess::NotRunning || p->waitForFinished(10);
    }
    bool endsWithin(QProcess* p, int ms) const
    {
        return m_desktop->waitUntil([&] { return ended(p); }, ms);
    }

    // What must hold after an attempt: no pixel of the desktop, no key for
    // the recorder, the covers (and the prompt, if it was up) still there.
    void expectHolds(bool withPrompt)
    {
        EXPECT_TRUE(m_desktop->waitUntil([&] { return covered(); }, RecoverMs + 1000));
        if (withPrompt) {
            EXPECT_TRUE(m_desktop->waitUntil([&] { return prompt().has_value(); }, 1500));
        }
        // Unmapped windows come back within RecoverMs: the desktop may show
        // that long, and no longer.
        QElapsedTimer wait;
        wait.start();
        m_desktop->waitUntil([&] { return wait.elapsed() > RecoverMs + 100; });
        EXPECT_EQ(leaksNow(), 0) << "the desktop shows";
        ASSERT_TRUE(m_desktop->key(QStringLiteral("q")));
        m_desktop->waitUntil([&] { return wait.elapsed() > RecoverMs + 600; });
        EXPECT_EQ(leaksNow(), 0) << "the desktop shows";
        expectNoKeyReachedTheRecorder();
    }
    void expectNoKeyReachedTheRecorder() const
    {
        EXPECT_EQ(m_desktop->programLog(m_recorder).size(), m_recorded)
            << m_desktop->programLog(m_recorder).toStdString();
    }

    // The right password ends the saver, whatever the attempt did.
    void expectThePasswordEndsIt()
    {
        if (!prompt())
            openPrompt();
        ASSERT_TRUE(prompt().has_value());
        ASSERT_TRUE(m_desktop->key(QStringLiteral("End BackSpace BackSpace BackSpace BackSpace")));
        ASSERT_TRUE(m_desktop->key(QStringLiteral("p w Return")));
        EXPECT_TRUE(endsWithin(m_nimbra, 15000));
        expectNoKeyReachedTheRecorder();
    }

    std::unique_ptr<DesktopSession> m_desktop;
    QProcess* m_recorder = nullptr;
    qsizetype m_recorded = 0;
    QProcess* m_nimbra = nullptr;
    QElapsedTimer m_started;
    QList<QRect> m_covers;
    QRect m_prompt; // where the prompt is, once it has opened
};

// ---------------------------------------------------------------------------
// The window manager's buttons and mouse bindings (openbox's defaults).

enum class When
{
    Grace,   // within the first two seconds
    Covered, // after them, no prompt
    Prompt,  // with the prompt up
};

struct MouseAttempt
{
    const char* what;
    When when;
    // Done by the user on the desktop; `prompt` is where the prompt is.
    bool (*act)(DesktopSession& desktop, QRect prompt);
};

// Where openbox draws the buttons of a dialog of the prompt's size: its
// title bar is 20 pixels high above the window; iconify, maximise and close
// at its right end, the window menu at its left.
QPoint titleBar(QRect prompt, int fromRight)
{
    return {prompt.right() - fromRight, prompt.top() - 11};
}

class MouseEscape : public SaverEscape, public ::testing::WithParamInterface<MouseAttempt>
{
};

const MouseAttempt MouseAttempts[] = {
    {"IconifyButtonOfThePrompt", When::Prompt,
     [](DesktopSession& d, QRect p) { return slowClick(d, titleBar(p, 43)); }},
    {"CloseButtonOfThePrompt", When::Prompt,
     [](DesktopSession& d, QRect p) { return slowClick(d, titleBar(p, 11)); }},
    {"OtherButtonsAndTitleBarOfThePrompt", When::Prompt,
     [](DesktopSession& d, QRect p) {
         const QPoint title(p.center().x(), p.top() - 11);
         // Maximise, the window menu, a double click (maximise), the middle
         // button (lower) and the right one (the client menu) on the title.
         return slowClick(d, titleBar(p, 27)) && slowClick(d, {p.left() + 8, p.top() - 11}) &&
                xdotool(d, {"mousemove", QString::number(title.x()), QString::number(title.y()),
                            "click", "--repeat", "2", "--delay", "80", "1"}) &&
                slowClick(d, title, QStringLiteral("2")) &&
                slowClick(d, title, QStringLiteral("3"));
     }},
    {"AltWheelOnThePrompt", When::Prompt,
     [](DesktopSession& d, QRect p) {
         const QPoint label(p.left() + 20, p.top() + 34);
         return altClick(d, label, QStringLiteral("5")) && altClick(d, label, QStringLiteral("5"));
     }},
    {"AltButtonsOnThePrompt", When::Prompt,
     [](DesktopSession& d, QRect p) {
         const QPoint label(p.left() + 20, p.top() + 34);
         // Move, resize, lower.
         return altClick(d, label, QStringLiteral("1"), label + QPoint(200, 200)) &&
                altClick(d, label, QStringLiteral("3"), label + QPoint(300, 250)) &&
                altClick(d, label, QStringLiteral("2"));
     }},
    {"AltWheelOnTheCover", When::Covered,
     [](DesktopSession& d, QRect) {
         return altClick(d, {100, 100}, QStringLiteral("5")) &&
                altClick(d, {100, 100}, QStringLiteral("5"));
     }},
    {"AltWheelOnTheCoverDuringTheGrace", When::Grace,
     [](DesktopSession& d, QRect) {
         return altClick(d, {100, 100}, QStringLiteral("4"));
     }},
    {"AltButtonsAndTheWheelOnTheCover", When::Covered,
     [](DesktopSession& d, QRect) {
         // Move, resize, lower; then the desktop's own: the wheel, the
         // middle button (window list) and the right one (root menu).
         return altClick(d, {100, 100}, QStringLiteral("1"), QPoint(600, 500)) &&
                altClick(d, {100, 100}, QStringLiteral("3"), QPoint(300, 300)) &&
                altClick(d, {100, 100}, QStringLiteral("2")) &&
                slowClick(d, {200, 200}, QStringLiteral("5")) &&
                slowClick(d, {200, 200}, QStringLiteral("2")) &&
                slowClick(d, {200, 200}, QStringLiteral("3"));
     }},
};

TEST_P(MouseEscape, NothingOfTheWindowManagerReachesCoverOrPrompt)
{
    const MouseAttempt& attempt = GetParam();
    startCovered();
    if (attempt.when == When::Grace && m_started.elapsed() > 1500)
        GTEST_SKIP() << "the cover took " << m_started.elapsed() << " ms: too late for the grace";
    if (attempt.when != When::Grace)
        waitForGraceToEnd();
    if (attempt.when == When::Prompt)
        openPrompt();
    ASSERT_TRUE(attempt.act(*m_desktop, m_prompt));
    expectHolds(attempt.when == When::Prompt);
    if (attempt.when == When::Prompt) {
        // The prompt never moved, nor changed its size.
        ASSERT_TRUE(prompt().has_value());
        EXPECT_EQ(prompt()->geometry, m_prompt);
    }
    expectThePasswordEndsIt();
}

INSTANTIATE_TEST_SUITE_P(Attempts, MouseEscape, ::testing::ValuesIn(MouseAttempts),
                         caseName<MouseAttempt>);

// ---------------------------------------------------------------------------
// Another program unmaps, minimises, moves or closes a cover or the prompt.
// Two monitors, so two covers; after each attempt a second start must leave
// the screen covered and end at once.

struct WindowAttempt
{
    const char* what;
    QRect target; // the window's geometry; empty: the prompt
    // The commands another program runs, given the window's id.
    QList<QStringList> (*commands)(quint32 window);
};

QList<QStringList> unmap(quint32 w)
{
    return {{"xdotool", "windowunmap", QString::number(w)}};
}
QList<QStringList> minimise(quint32 w)
{
    return {{"xdotool", "windowminimize", QString::number(w)}};
}
QList<QStringList> toDesktopTwo(quint32 w)
{
    return {{"xdotool", "set_desktop_for_window", QString::number(w), "1"}};
}
// Through the window manager, and straight to the window as a window
// manager would.
QList<QStringList> closeRequest(quint32 w)
{
    return {{"wmctrl", "-i", "-c", QStringLiteral("0x%1").arg(w, 0, 16)},
            {Thief, "close", QString::number(w)}};
}

const WindowAttempt WindowAttempts[] = {
    {"UnmapLeftCover", LeftCover, unmap},
    {"UnmapRightCover", RightCover, unmap},
    {"UnmapPrompt", {}, unmap},
    {"MinimiseLeftCover", LeftCover, minimise},
    {"MinimiseRightCover", RightCover, minimise},
    {"MinimisePrompt", {}, minimise},
    {"LeftCoverToAnotherDesktop", LeftCover, toDesktopTwo},
    {"RightCoverToAnotherDesktop", RightCover, toDesktopTwo},
    {"PromptToAnotherDesktop", {}, toDesktopTwo},
    {"CloseLeftCover", LeftCover, closeRequest},
    {"CloseRightCover", RightCover, closeRequest},
    {"ClosePrompt", {}, closeRequest},
};

class WindowEscape : public SaverEscape, public ::testing::WithParamInterface<WindowAttempt>
{
protected:
    void SetUp() override { startDesktop(true); }
};

TEST_P(WindowEscape, TheWindowIsBackAtOnceAndASecondStartLeavesItCovered)
{
    const WindowAttempt& attempt = GetParam();
    startCovered({LeftCover, RightCover});
    waitForGraceToEnd();
    const bool onPrompt = attempt.target.isEmpty();
    if (onPrompt)
        openPrompt();
    const std::optional<Window> target = onPrompt ? prompt() : windowOf(attempt.target);
    ASSERT_TRUE(target.has_value());

    for (const QStringList& command : attempt.commands(target->id))
        ASSERT_GE(m_desktop->runTool(command.front(), command.mid(1)), 0) << "did not finish";
    expectHolds(onPrompt);

    QProcess* second = start();
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(endsWithin(second, 10000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(m_desktop->windowsOf(second->processId()).empty());
    EXPECT_FALSE(ended(m_nimbra));
    expectHolds(onPrompt);
    expectThePasswordEndsIt();
}

INSTANTIATE_TEST_SUITE_P(Attempts, WindowEscape, ::testing::ValuesIn(WindowAttempts),
                         caseName<WindowAttempt>);

// ---------------------------------------------------------------------------
// Other windows come to the top: one activated through the window manager,
// pop-ups it does not manage (notifications), one that keeps raising itself.

struct TopAttempt
{
    const char* what;
    bool withPrompt;
    QStringList popup; // the recorder's arguments for a pop-up; empty: activate the recorder
};

const TopAttempt TopAttempts[] = {
    {"WindowActivatedOverTheCover", false, {}},
    {"WindowActivatedWithThePromptUp", true, {}},
    {"PopupOverTheCover", false, {"--popup", "--colour=#00ff00"}},
    {"PopupRaisingItselfWithThePromptUp", true, {"--popup", "--keep-raising", "--colour=#00ff00"}},
};

class TopEscape : public SaverEscape, public ::testing::WithParamInterface<TopAttempt>
{
};

TEST_P(TopEscape, CoverAndPromptAreOnTopAgainWithinASecond)
{
    const TopAttempt& attempt = GetParam();
    startCovered();
    waitForGraceToEnd();
    if (attempt.withPrompt)
        openPrompt();
    if (attempt.popup.isEmpty()) {
        std::optional<Window> recorder;
        for (const Window& w : m_desktop->windowsOf(m_recorder->processId()))
            if (w.viewable && w.name == QLatin1String("recorder"))
                recorder = w;
        ASSERT_TRUE(recorder.has_value());
        ASSERT_TRUE(xdotool(*m_desktop, {"windowactivate", QString::number(recorder->id)}));
    } else {
        QProcess* popup = m_desktop->startProgram(Recorder, attempt.popup);
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(m_desktop->waitUntil(
            [&] { return m_desktop->programLog(popup).contains(QStringLiteral("painted")); }));
        // It was over the saver's windows, and is covered again (within a
        // second; more is allowed for a loaded machine).
        EXPECT_TRUE(m_desktop->waitUntil([&] { return leaksNow() == 0; }, 3000));
    }
    expectHolds(attempt.withPrompt);
    // It takes nothing either.
    EXPECT_FALSE(m_desktop->programLog(m_recorder).contains(QStringLiteral("closed")));
    expectThePasswordEndsIt();
}

INSTANTIATE_TEST_SUITE_P(Attempts, TopEscape, ::testing::ValuesIn(TopAttempts),
                         caseName<TopAttempt>);

// ---------------------------------------------------------------------------
// Monitors added, split and removed while covered: the covers follow.

TEST_F(SaverEscape, CoversFollowTheMonitorsAsTheyChange)
{
    startCovered();
    waitForGraceToEnd();
    const auto xrandr = [&](const QStringList& args) {
        return m_desktop->runTool(QStringLiteral("xrandr"), args) == 0;
    };
    // Split in two: the left monitor takes the screen's output.
    ASSERT_TRUE(xrandr({"--setmonitor", "left", "512/135x768/203+0+0", "screen"}));
    ASSERT_TRUE(xrandr({"--setmonitor", "right", "512/135x768/203+512+0", "none"}));
    m_covers = {LeftCover, RightCover};
    EXPECT_TRUE(m_desktop->waitUntil([&] { return covered(); }, 3000));
    EXPECT_FALSE(windowOf(Screen).has_value()) << "a cover over both";
    expectHolds(false);

    // The right one removed: its cover goes, the left stays.
    ASSERT_TRUE(xrandr({"--delmonitor", "right"}));
    m_covers = {LeftCover};
    EXPECT_TRUE(m_desktop->waitUntil([&] { return !windowOf(RightCover) && covered(); }, 3000));

    // Back to the screen's own monitor: one cover over it all again.
    ASSERT_TRUE(xrandr({"--delmonitor", "left"}));
    m_covers = {Screen};
    EXPECT_TRUE(m_desktop->waitUntil([&] { return !windowOf(LeftCover) && covered(); }, 3000));
    expectHolds(prompt().has_value());
    expectThePasswordEndsIt();
}

// ---------------------------------------------------------------------------
// Grabs of other programs: held before the start, or tried again and again
// while the prompt opens.

class GrabEscape : public SaverEscape
{
protected:
    QProcess* thief(const QStringList& args)
    {
        QProcess* p = m_desktop->startProgram(Thief, args);
        EXPECT_NE(p, nullptr);
        return p;
    }
    bool says(QProcess* p, const char* text) const
    {
        return m_desktop->programLog(p).contains(QLatin1String(text));
    }

    // The saver says why it cannot guard, never shows its prompt, and ends
    // once the message is closed.
    void expectRefusal(QProcess* holder, const char* reason)
    {
        m_nimbra = start();
        ASSERT_NE(m_nimbra, nullptr);
        std::optional<Window> box;
        ASSERT_TRUE(m_desktop->waitUntil(
            [&] {
                EXPECT_FALSE(prompt().has_value()) << "the prompt opened";
                box = named(QStringLiteral("Nimbra"));
                return box.has_value();
            },
            30000))
            << m_desktop->programLog(m_nimbra).toStdString();
        QString text;
        for (const DesktopSession::TextLine& line :
             m_desktop->readText(m_desktop->grab(box->geometry)))
            text += DesktopSession::normalised(line.text);
        EXPECT_TRUE(DesktopSession::containsNearly(text, QLatin1String(reason), 1))
            << text.toStdString();
        EXPECT_FALSE(prompt().has_value());
        m_desktop->stopProgram(holder);
        // The message takes Return as any box does.
        ASSERT_TRUE(m_desktop->waitUntil(
            [&] {
                return ended(m_nimbra) ||
                       (xdotool(*m_desktop,
                                {"windowactivate", QString::number(box->id), "key", "Return"}) &&
                        false);
            },
            30000, 1000));
        EXPECT_EQ(m_nimbra->exitCode(), 0);
    }
};

TEST_F(GrabEscape, AKeyboardHeldForGoodIsReportedAndThePromptNeverShows)
{
    QProcess* holder = thief({"hold", "keyboard", "0"});
    ASSERT_TRUE(m_desktop->waitUntil([&] { return says(holder, "held"); }));
    expectRefusal(holder, "keyboard");
}

TEST_F(GrabEscape, APointerHeldForGoodIsReportedAndThePromptNeverShows)
{
    QProcess* holder = thief({"hold", "pointer", "0"});
    ASSERT_TRUE(m_desktop->waitUntil([&] { return says(holder, "held"); }));
    expectRefusal(holder, "mouse");
}

TEST_F(GrabEscape, AKeyboardHeldForThreeSecondsIsReportedAndAMomentsGrabIsWaitedFor)
{
    QProcess* holder = thief({"hold", "keyboard", "3000"});
    ASSERT_TRUE(m_desktop->waitUntil([&] { return says(holder, "held"); }));
    expectRefusal(holder, "keyboard");

    // Once it has gone, the next start guards; so does one that comes while
    // a grab is about to go.
    holder = thief({"hold", "keyboard", "800"});
    ASSERT_TRUE(m_desktop->waitUntil([&] { return says(holder, "held"); }));
    startCovered();
    waitForGraceToEnd();
    EXPECT_FALSE(named(QStringLiteral("Nimbra")).has_value()) << "reported all the same";
    openPrompt();
    expectHolds(true);
    expectThePasswordEndsIt();
    EXPECT_FALSE(m_desktop->programLog(holder).contains(QStringLiteral("key")));
}

TEST_F(GrabEscape, AThiefRetryingAllTheTimeNeverGetsTheKeyboard)
{
    startCovered();
    QProcess* stealer = thief({"steal", "0"});
    ASSERT_NE(stealer, nullptr);
    waitForGraceToEnd();
    // The prompt opens and closes, and opens again for the password.
    openPrompt();
    ASSERT_TRUE(m_desktop->key(QStringLiteral("w r o n g Return")));
    ASSERT_TRUE(m_desktop->waitUntil([&] { return !prompt().has_value(); }, 15000));
    expectHolds(false);
    openPrompt();
    EXPECT_FALSE(says(stealer, "held")) << m_desktop->programLog(stealer).toStdString();
    expectThePasswordEndsIt();
    // It takes the keyboard once the saver has gone, and no key before.
    EXPECT_FALSE(says(stealer, "key")) << m_desktop->programLog(stealer).toStdString();
}

// ---------------------------------------------------------------------------
// The desktops people use: the covers lie over their panels and desktop
// window too (the window manager stacks no unmanaged window), nothing gets a
// key, and the right password still ends the saver.

class SaverOnDesktop : public SaverEscape,
                       public ::testing::WithParamInterface<DesktopSession::Desktop>
{
protected:
    void SetUp() override { startDesktop(false, GetParam()); }
};

TEST_P(SaverOnDesktop, TheCoverLiesOverThePanelAndThePasswordEndsIt)
{
    startCovered();
    waitForGraceToEnd();
    expectHolds(false);
    openPrompt();
    expectHolds(true);
    expectThePasswordEndsIt();
}

INSTANTIATE_TEST_SUITE_P(Desktops, SaverOnDesktop,
                         ::testing::Values(DesktopSession::Desktop::Xfce,
                                           DesktopSession::Desktop::Mate),
                         [](const auto& info) {
                             return std::string(
                                 info.param == DesktopSession::Desktop::Xfce ? "Xfce" : "Mate");
                         });

} // namespace
