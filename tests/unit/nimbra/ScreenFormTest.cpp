// SPDX-License-Identifier: GPL-3.0-or-later
#include "nimbra/ScreenForm.h"
#include "FakeShockwaveFlash.h"
#include "nimbra/ExitPassForm.h"
#include "platform/fake/FakeMessageBox.h"
#include "platform/fake/FakeRegistryStorage.h"
#include "platform/fake/FakeScreenGuard.h"
#include "platform/fake/FakeSystemBlanker.h"
#include "platform/fake/FakeTaskManagerGuard.h"
#include "platform/fake/FakeWindowHints.h"
#include "shared/Password.h"
#include "shared/SettingsKeys.h"
#include "shared/TextListFile.h"

#include "tests/support/CaseName.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The player on a settings file in memory, a movie list in a temporary
// folder (movies A, B, C exist unless a test removes one) and a player that
// records what it is told.
class ScreenFormTest : public ::testing::Test
{
protected:
    // The base state of each test, and one test calls it again to restore a value it deleted. The
    // three movies are empty files, because only their existence matters to the fake player.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        for (const char* name : {"A.swf", "B.swf", "C.swf"}) {
            QFile file(movie(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        SaveTextList(listFile(), {movie("A.swf"), movie("B.swf"), movie("C.swf")});
        // Without this value or the stored movie, FormCreate shows a warning and closes the
        // player, so both are written by default.
        write(SettingsKeys::ApplicationDir, QStringLiteral("/opt/lumet/"));
        write(SettingsKeys::ScreenSaverFile, movie("B.swf"));
    }

    QString movie(const char* name) const { return m_dir.filePath(QLatin1String(name)); }
    QString listFile() const { return m_dir.filePath(QStringLiteral("ScreenSaver.lit")); }

    // Opens the settings key for a single use. Each call makes its own TRegistry over the same
    // storage, so a value written here is what the next form reads.
    void withKey(const std::function<void(TRegistry&)>& use)
    {
        TRegistry key(backends());
        key.SetRootKey(RootKey::LocalMachine);
        key.OpenKey(SettingsKeys::LumetKey, true);
        use(key);
    }
    void write(const QString& name, const QString& value)
    {
        withKey([&](TRegistry& key) { key.WriteString(name, value); });
    }
    void write(const QString& name, int value)
    {
        withKey([&](TRegistry& key) { key.WriteInteger(name, value); });
    }
    // Reads through a fresh key, so it sees what reached the storage and not what a form merely
    // holds in memory.
    QString stored(const QString& name)
    {
        QString value;
        withKey([&](TRegistry& key) { value = key.ReadString(name); });
        return value;
    }

    RegistryBackends backends()
    {
        RegistryBackends b;
        b.storage = &m_storage;
        return b;
    }

    // FormCreate and the player library loaded, as after the first paint.
    void start()
    {
        nimbra::ScreenFormServices s;
        s.registry = backends();
        s.messages = &m_messages;
        s.blanker = &m_blanker;
        s.listFile = listFile();
        s.loadPlayer = [this](QWidget* parent, QString*) {
            auto player = std::make_unique<FakeShockwaveFlash>(parent);
            m_player = player.get();
            return player;
        };
        m_form.emplace(std::move(s), m_prompt);
        m_form->FormCreate();
        if (!m_form->isClosed())
            m_form->loadPlayer();
    }

    // Calls the timeout handler directly, so that no test has to wait for the grace to run out.
    void endGrace() { m_form->Timer2Timer(); }

    // Sends `event` to the player's window as the event loop would.
    bool send(QEvent* event) { return QApplication::sendEvent(&*m_form, event); }
    // The keysym travels as the event's native virtual key. Delivery is immediate: if the key
    // opens the password prompt, this call returns only after the prompt has closed. The answer
    // therefore has to be arranged beforehand.
    bool pressKey(int key, quint32 keysym = 0)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, 0, keysym, 0);
        return send(&press);
    }
    void moveMouse(QPoint to)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(to), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        send(&move);
    }
    // Sends the press alone; the player has to react without waiting for a release.
    void clickMouse(Qt::MouseButton button)
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), button, button,
                          Qt::NoModifier);
        send(&press);
    }

    // Runs `answer` once the prompt is up (inside its modal loop).
    void whenPrompted(std::function<void()> answer)
    {
        // The prompt's modal loop runs inside the call that sends the key, so the test body is
        // stuck until it ends. A short timer still fires in that loop and gives the answer from
        // there.
        auto* poll = new QTimer(&m_prompt);
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, &m_prompt, [this, poll, answer] {
            if (!m_prompt.isVisible())
                return;
            // The timer is stopped before the answer runs, so the answer happens once even if it
            // lets events through.
            poll->deleteLater();
            poll->stop();
            // Noted before the answer changes the box, to show what the prompt opened with.
            m_promptsSeen.append(m_prompt.Edit1->text());
            answer();
        });
        poll->start();
    }
    // Call it before the key press that opens the prompt.
    void typeAndConfirm(const QString& text)
    {
        whenPrompted([this, text] {
            m_prompt.Edit1->setText(text);
            m_prompt.ButtonOk->click();
        });
    }

    QTemporaryDir m_dir;
    FakeRegistryStorage m_storage;
    FakeMessageBox m_messages;
    FakeSystemBlanker m_blanker;
    FakeTaskManagerGuard m_taskManagers;
    nimbra::TExitPassForm m_prompt{m_taskManagers};
    std::optional<nimbra::TScreenForm> m_form;
    FakeShockwaveFlash* m_player = nullptr;
    QStringList m_promptsSeen; // Edit1's text as each prompt came up
};

TEST_F(ScreenFormTest, OrderModePlaysTheMovieAfterTheStoredOneAndStoresIt)
{
    write(SettingsKeys::ScreenPlayMode, 1);
    start();
    ASSERT_NE(m_player, nullptr);
    EXPECT_EQ(m_player->movies, QStringList{movie("C.swf")});
    EXPECT_FALSE(m_player->menu);
    EXPECT_TRUE(m_messages.shown.isEmpty());
    EXPECT_TRUE(m_blanker.held);

    // The movie just played is looked up in storage after FormDestroy, which also releases the
    // blanker.
    m_form->FormDestroy();
    EXPECT_EQ(stored(SettingsKeys::ScreenSaverFile), movie("C.swf"));
    EXPECT_FALSE(m_blanker.held);

    // The next run goes on from there.
    m_player = nullptr;
    start();
    ASSERT_NE(m_player, nullptr);
    EXPECT_EQ(m_player->movies, QStringList{movie("A.swf")});
}

TEST_F(ScreenFormTest, TheMovieChosenBeforeThePlayerLoadsIsPlayedOnceItHas)
{
    write(SettingsKeys::ScreenPlayMode, 3);
    nimbra::ScreenFormServices s;
    s.registry = backends();
    s.messages = &m_messages;
    s.listFile = listFile();
    FakeShockwaveFlash* player = nullptr;
    s.loadPlayer = [&player](QWidget* parent, QString*) {
        auto made = std::make_unique<FakeShockwaveFlash>(parent);
        player = made.get();
        return made;
    };
    nimbra::TScreenForm form(std::move(s), m_prompt);
    form.FormCreate();
    EXPECT_EQ(player, nullptr) << "the web engine loads after the cover is shown";
    QSignalSpy requested(&form, &nimbra::TScreenForm::playerRequested);
    form.showCover();
    ASSERT_TRUE(requested.wait(10000)) << "the cover's first paint opens the player";
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->movies, QStringList{movie("B.swf")});
    form.ClosePlayer();
    form.FormDestroy();
}

// A shell lists every window in its overview and dash unless it is kept out
// of the taskbar: the cover is, before it is mapped.
TEST_F(ScreenFormTest, TheCoverIsKeptOutOfTheTaskbarBeforeItShows)
{
    FakeWindowHints hints;
    nimbra::ScreenFormServices s;
    s.registry = backends();
    s.messages = &m_messages;
    s.windowHints = &hints;
    s.listFile = listFile();
    s.loadPlayer = [](QWidget* parent, QString*) {
        return std::make_unique<FakeShockwaveFlash>(parent);
    };
    nimbra::TScreenForm form(std::move(s), m_prompt);
    form.FormCreate();
    form.showCover();
    ASSERT_FALSE(hints.hinted.isEmpty());
    EXPECT_TRUE(hints.hinted.contains(form.windowHandle()));
    EXPECT_EQ(hints.hintedWhileVisible.count(true), 0);
    EXPECT_EQ(hints.hinted.size(), QGuiApplication::screens().size());
    form.ClosePlayer();
    form.FormDestroy();
}

// Nothing but the cover before its first paint: the session bus (the
// blanker) and the prompt's dialog wait for it, and without a password no
// prompt is made at all.
TEST_F(ScreenFormTest, OnlyTheCoverComesBeforeItsFirstPaint)
{
    for (const bool password : {false, true}) {
        SCOPED_TRACE(password ? "with a password" : "without a password");
        if (password)
            write(SettingsKeys::ScreenPassword, HashPassword(QStringLiteral("Secret")));
        m_blanker.held = false;
        nimbra::ScreenFormServices s;
        s.registry = backends();
        s.messages = &m_messages;
        s.blanker = &m_blanker;
        s.listFile = listFile();
        s.loadPlayer = [](QWidget* parent, QString*) {
            return std::make_unique<FakeShockwaveFlash>(parent);
        };
        int made = 0;
        nimbra::TScreenForm form(std::move(s), [&]() -> nimbra::TExitPassForm& {
            ++made;
            return m_prompt;
        });
        form.FormCreate();
        QSignalSpy requested(&form, &nimbra::TScreenForm::playerRequested);
        form.showCover();
        EXPECT_FALSE(m_blanker.held);
        EXPECT_EQ(made, 0);
        ASSERT_TRUE(requested.wait(10000));
        EXPECT_TRUE(m_blanker.held);
        EXPECT_EQ(made, password ? 1 : 0);

        form.Timer2Timer();
        if (password)
            whenPrompted([this] { m_prompt.reject(); });
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 0, 0, 0);
        QApplication::sendEvent(&form, &press);
        EXPECT_EQ(form.isClosed(), !password);
        EXPECT_EQ(made, password ? 1 : 0) << "one prompt, made once";
        form.ClosePlayer();
        form.FormDestroy();
        EXPECT_FALSE(m_blanker.held);
    }
}

TEST_F(ScreenFormTest, APlayerThatCannotLoadLeavesABlackCoverThatStillEnds)
{
    nimbra::ScreenFormServices s;
    s.registry = backends();
    s.messages = &m_messages;
    s.listFile = listFile();
    s.loadPlayer = [](QWidget*, QString* error) {
        *error = QStringLiteral("no player");
        return std::unique_ptr<TShockwaveFlash>();
    };
    nimbra::TScreenForm form(std::move(s), m_prompt);
    form.FormCreate();
    form.loadPlayer();
    EXPECT_EQ(form.ShockwaveFlash1, nullptr);
    form.Timer2Timer();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(&form, &press);
    EXPECT_TRUE(form.isClosed());
}

TEST_F(ScreenFormTest, WithoutApplicationDirOrStoredMovieTheWarningEndsThePlayer)
{
    for (const QString& missing : {SettingsKeys::ApplicationDir, SettingsKeys::ScreenSaverFile}) {
        SCOPED_TRACE(missing.toStdString());
        // Puts back the value that the round before deleted, since both rounds share one storage.
        SetUp();
        withKey([&](TRegistry& key) { key.DeleteValue(missing); });
        // The fake message box collects over all calls. Emptying it lets the exact comparisons
        // below cover this round alone.
        m_messages.shown.clear();
        m_messages.captions.clear();
        m_messages.icons.clear();
        m_player = nullptr;
        m_blanker.held = false;
        start();
        EXPECT_TRUE(m_form->isClosed());
        EXPECT_EQ(m_messages.shown,
                  QStringList{"You can't start Nimbra unless you run Lumet once at least."});
        EXPECT_EQ(m_messages.captions, QStringList{"Error"});
        EXPECT_EQ(m_messages.icons.value(0), IMessageBox::Icon::Warning);
        EXPECT_FALSE(m_blanker.held);
        // start() skips loading once the form is closed, so the warning is all the user sees.
        EXPECT_EQ(m_player, nullptr);
    }
}

struct StartUpBoxCase
{
    const char* what;
    bool lumetNeverRan; // else the stored movie is missing
    const char* text;
    bool playerRuns; // after the box
};

// Stands for a message box: counts the keys it gets.
class KeyCountingBox : public QWidget
{
public:
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

class ScreenFormStartUpBoxTest : public ScreenFormTest,
                                 public ::testing::WithParamInterface<StartUpBoxCase>
{
};

// A box shown while the player starts takes its own keys and clicks, also
// once the grace is over (the box may stay up for long) and with a password:
// none of it is exit input, and no prompt opens over the box.
TEST_P(ScreenFormStartUpBoxTest, TakesItsOwnKeys)
{
    const StartUpBoxCase& c = GetParam();
    write(SettingsKeys::ScreenPassword, HashPassword(QStringLiteral("Secret")));
    write(SettingsKeys::ScreenRestore, 2);
    if (c.lumetNeverRan) {
        withKey([](TRegistry& key) { key.DeleteValue(SettingsKeys::ApplicationDir); });
    } else {
        write(SettingsKeys::ScreenPlayMode, 3);
        QFile::remove(movie("B.swf"));
    }
    KeyCountingBox box;
    int shown = 0;
    whenPrompted([this] { m_prompt.reject(); });
    m_messages.onShow = [&](const QString&) {
        ++shown;
        m_form->Timer2.stop(); // the grace is long over
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, 0, 0xff0d, 0, "\r");
        QApplication::sendEvent(&box, &press);
        EXPECT_EQ(box.keys, 1) << "the box did not get its key";
        QMouseEvent move(QEvent::MouseMove, QPointF(40, 40), QPointF(40, 40), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&box, &move);
        QMouseEvent click(QEvent::MouseButtonPress, QPointF(50, 50), QPointF(50, 50),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&box, &click);
    };
    start();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(m_messages.shown.value(0), c.text);
    EXPECT_TRUE(m_promptsSeen.isEmpty()) << "the prompt opened over the box";
    EXPECT_EQ(m_form->isClosed(), !c.playerRuns);
    EXPECT_EQ(m_form->MouseX, -1) << "a move on the box counted as the player's first";
    if (!c.playerRuns)
        return;
    // Once the player runs, input counts again.
    pressKey(Qt::Key_A);
    EXPECT_EQ(m_promptsSeen.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, ScreenFormStartUpBoxTest,
    ::testing::Values(
        StartUpBoxCase{"missing_movie", false, "The lumet file does not exist.", true},
        StartUpBoxCase{"lumet_never_ran", true,
                       "You can't start Nimbra unless you run Lumet once at least.", false}),
    caseName<StartUpBoxCase>);

TEST_F(ScreenFormTest, ASettingsFileThatCannotBeReadIsNamedAndEndsThePlayer)
{
    m_storage.failRead = true;
    m_storage.readErrorText = QStringLiteral("Cannot open file /c/registry.reg. Permission denied");
    const QByteArray before = m_storage.content;
    start();
    EXPECT_TRUE(m_form->isClosed());
    EXPECT_EQ(m_messages.shown,
              QStringList{"Cannot open file /c/registry.reg. Permission denied."});
    EXPECT_EQ(m_messages.icons.value(0), IMessageBox::Icon::Error);
    EXPECT_EQ(m_player, nullptr);
    EXPECT_EQ(m_storage.content, before);
}

TEST_F(ScreenFormTest, AMissingMovieIsReportedAndThePlayerRunsWithout)
{
    // Mode 3 stays on the stored movie, so there is no other file to move on to when it is gone.
    write(SettingsKeys::ScreenPlayMode, 3);
    QFile::remove(movie("B.swf"));
    start();
    EXPECT_EQ(m_messages.shown, QStringList{"The lumet file does not exist."});
    EXPECT_FALSE(m_form->isClosed());
    ASSERT_NE(m_player, nullptr);
    // The player is made but is given no movie. The blanker is held all the same, unlike after an
    // unreadable list.
    EXPECT_TRUE(m_player->movies.isEmpty());
    EXPECT_TRUE(m_blanker.held);
}

TEST_F(ScreenFormTest, AnUnreadableListIsShownAndThePlayerGoesOnWithoutFilterOrMovie)
{
    write(SettingsKeys::ScreenPlayMode, 1);
    QFile::remove(listFile());
    start();
    ASSERT_EQ(m_messages.shown.size(), 1);
    EXPECT_EQ(m_messages.captions.value(0), "Nimbra");
    EXPECT_EQ(m_messages.icons.value(0), IMessageBox::Icon::Error);
    // The message must name the list file, so that the user can tell which one could not be read.
    EXPECT_TRUE(m_messages.shown.value(0).contains(listFile()));
    EXPECT_TRUE(m_messages.shown.value(0).endsWith('.'));
    EXPECT_FALSE(m_form->isClosed());
    EXPECT_TRUE(m_player->movies.isEmpty());
    // The failure cuts the start short: the blanker is not held and the keyboard filter is not
    // active, which the rest of this test relies on.
    EXPECT_FALSE(m_blanker.held);
    endGrace();
    QKeyEvent escape(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, 0, 0xff1b, 0);
    // Asks the filter directly. False means the event may go on to its window; with the filter
    // running, a release of Escape would be swallowed.
    EXPECT_FALSE(m_form->ApplicationEvents1Message(&*m_form, &escape)) << "no keyboard filter";
    pressKey(Qt::Key_Escape, 0xff1b);
    EXPECT_TRUE(m_form->isClosed()) << "without the filter Escape is a key like any other";
}

TEST_F(ScreenFormTest, LongMoviesAreWatchedToTheirLastFrameThenTheNextPlays)
{
    write(SettingsKeys::ScreenPlayMode, 1);
    // Two movies per run are needed here. With one, a long movie would loop and never give way to
    // the next.
    write(SettingsKeys::ScreenPlayCount, 2);
    start();
    // 51 frames is the smallest count that makes a movie long, so its end is watched by Timer4 and
    // Timer3 stays off.
    m_player->loaded(51);
    EXPECT_FALSE(m_player->loop);
    EXPECT_TRUE(m_form->Timer4.isActive());
    EXPECT_EQ(m_form->Timer4.interval(), 500);
    EXPECT_FALSE(m_form->Timer3.isActive());

    m_form->Timer4Timer(); // still playing
    EXPECT_EQ(m_player->playCalls, 0);

    // Stopped itself half way: played on.
    m_player->playing = false;
    // Frame 20 of 51 is not the end, so the movie is played on and the watching continues.
    m_player->frameNum = 20;
    m_form->Timer4Timer();
    EXPECT_EQ(m_player->playCalls, 1);
    EXPECT_TRUE(m_form->Timer4.isActive());

    // Stopped on its last frame: the next movie, after the background is reset.
    m_player->playing = false;
    // Frames count from 0, which makes 50 the last of 51.
    m_player->frameNum = 50;
    // Leaves only the calls of the change itself in the list, so that their order can be compared.
    m_player->calls.clear();
    m_form->Timer4Timer();
    EXPECT_FALSE(m_form->Timer4.isActive());
    EXPECT_EQ(m_player->calls, (QStringList{"BGColor", "Movie"}));
    EXPECT_EQ(m_player->bgColor, -1);
    // The run began with C, the movie after the stored B, so the next one wraps round to A.
    EXPECT_EQ(m_player->movies.last(), movie("A.swf"));
}

TEST_F(ScreenFormTest, ALongMovieCutShortGoesOnOncePlayCannotMoveIt)
{
    write(SettingsKeys::ScreenPlayMode, 1);
    write(SettingsKeys::ScreenPlayCount, 2);
    start();
    m_player->loaded(200);
    m_player->stuck = true;
    m_player->playing = false;
    m_player->frameNum = 79;
    for (int i = 0; i < 20 && m_player->movies.size() == 1; ++i)
        m_form->Timer4Timer();
    EXPECT_EQ(m_player->movies, (QStringList{movie("C.swf"), movie("A.swf")}));
    EXPECT_LE(m_player->playCalls, 8) << "resumed for too long";
    EXPECT_GE(m_player->playCalls, 2) << "given up before Play was tried";

    // The next movie gets its own resumes.
    m_player->loaded(200);
    m_player->playing = false;
    m_player->frameNum = 79;
    m_player->playCalls = 0;
    m_form->Timer4Timer();
    EXPECT_EQ(m_player->playCalls, 1);
}

TEST_F(ScreenFormTest, ShortMoviesPlayForTheMinutesThenTheNextPlays)
{
    write(SettingsKeys::ScreenPlayMode, 1);
    write(SettingsKeys::ScreenPlayCount, 2);
    write(SettingsKeys::ScreenPlayTime, 3);
    start();
    // 50 frames is the most a short movie can have. It loops for three minutes, 3 * 60000 = 180000
    // ms, instead of being watched.
    m_player->loaded(50);
    EXPECT_TRUE(m_player->loop);
    EXPECT_TRUE(m_form->Timer3.isActive());
    EXPECT_EQ(m_form->Timer3.interval(), 180000);
    EXPECT_FALSE(m_form->Timer4.isActive());

    m_form->Timer3Timer();
    // The time of the next movie starts when that movie reports itself loaded, not when it is
    // chosen.
    EXPECT_FALSE(m_form->Timer3.isActive());
    EXPECT_EQ(m_player->movies, (QStringList{movie("C.swf"), movie("A.swf")}));

    // A state other than "loaded" changes nothing.
    m_player->OnReadyStateChange(3);
    EXPECT_FALSE(m_form->Timer3.isActive());
}

TEST_F(ScreenFormTest, NextMovieWithAllFilesGoneKeepsTheLastOneAndLoadsNothing)
{
    write(SettingsKeys::ScreenPlayMode, 1);
    write(SettingsKeys::ScreenPlayCount, 2);
    start();
    m_player->loaded(10);
    // The files vanish while the movie runs. The next choice drops every entry and keeps the old
    // name, and the player must not be told to load C a second time.
    for (const char* name : {"A.swf", "B.swf", "C.swf"})
        QFile::remove(movie(name));
    m_form->Timer3Timer();
    EXPECT_EQ(m_player->movies, QStringList{movie("C.swf")});
    EXPECT_EQ(m_form->CurrentFile(), movie("C.swf"));
}

struct UnplayableRun
{
    const char* what;
    int playMode;
    int playCount;
    // After B (the movie chosen at the start) fails, and then after each
    // movie that plays has had its time.
    QStringList movies;
};

class ScreenFormUnplayableTest : public ScreenFormTest,
                                 public ::testing::WithParamInterface<UnplayableRun>
{
};

// B is chosen first and cannot be played: it counts as played at once.
TEST_P(ScreenFormUnplayableTest, AMovieThatCannotPlayCountsAsPlayedAtOnce)
{
    const UnplayableRun& c = GetParam();
    write(SettingsKeys::ScreenSaverFile, movie(c.playMode == 1 ? "A.swf" : "B.swf"));
    write(SettingsKeys::ScreenPlayMode, c.playMode);
    write(SettingsKeys::ScreenPlayCount, c.playCount);
    write(SettingsKeys::ScreenPlayTime, 1);
    start();
    ASSERT_NE(m_player, nullptr);
    ASSERT_EQ(m_player->movies.value(0), movie("B.swf"));
    m_player->failed();
    EXPECT_FALSE(m_form->Timer3.isActive());
    EXPECT_FALSE(m_form->Timer4.isActive());
    // Each movie that plays has its time, then the next comes.
    for (int i = 0; i < 3 && m_player->movies.size() == i + 2; ++i) {
        m_player->loaded(10);
        m_form->Timer3Timer();
    }
    QStringList want{movie("B.swf")};
    for (const QString& name : c.movies)
        want.append(movie(name.toLatin1().constData()));
    EXPECT_EQ(m_player->movies, want);
    EXPECT_FALSE(m_form->isClosed());
    m_form->FormDestroy();
    // The order goes on after it next time.
    EXPECT_EQ(stored(SettingsKeys::ScreenSaverFile), want.last());
}

INSTANTIATE_TEST_SUITE_P(Modes, ScreenFormUnplayableTest,
                         ::testing::Values(UnplayableRun{"order_plays_the_others_and_never_b_again",
                                                         1,
                                                         2,
                                                         {"C.swf", "A.swf", "C.swf", "A.swf"}},
                                           UnplayableRun{"one_movie_per_run_stays_black", 1, 1, {}},
                                           UnplayableRun{"fixed_mode_stays_black", 3, 2, {}}),
                         caseName<UnplayableRun>);

TEST_F(ScreenFormTest, RandomModeNeverComesBackToAMovieThatCannotPlay)
{
    write(SettingsKeys::ScreenPlayMode, 2);
    write(SettingsKeys::ScreenPlayCount, 2);
    start();
    ASSERT_NE(m_player, nullptr);
    const QString bad = m_player->movies.value(0);
    m_player->failed();
    for (int i = 0; i < 6; ++i) {
        ASSERT_GE(m_player->movies.size(), i + 2);
        EXPECT_NE(m_player->movies.last(), bad);
        m_player->loaded(10);
        m_form->Timer3Timer();
    }
}

TEST_F(ScreenFormTest, WhenNoMovieCanPlayTheScreenStaysBlackAndStillEnds)
{
    write(SettingsKeys::ScreenPlayMode, 1);
    write(SettingsKeys::ScreenPlayCount, 2);
    start();
    for (int i = 0; i < 5 && m_player->movies.size() == i + 1; ++i)
        m_player->failed();
    EXPECT_EQ(m_player->movies, (QStringList{movie("C.swf"), movie("A.swf"), movie("B.swf")}))
        << "each tried once";
    EXPECT_FALSE(m_form->Timer3.isActive());
    EXPECT_FALSE(m_form->Timer4.isActive());
    endGrace();
    pressKey(Qt::Key_A);
    EXPECT_TRUE(m_form->isClosed());
}

TEST_F(ScreenFormTest, InputDuringTheGraceIsIgnored)
{
    // The value 2 lets the mouse end the player too. Without it the clicks and moves below would
    // prove nothing about the grace.
    write(SettingsKeys::ScreenRestore, 2);
    start();
    EXPECT_TRUE(m_form->Timer2.isActive());
    EXPECT_EQ(m_form->Timer2.interval(), 2000);
    pressKey(Qt::Key_A);
    clickMouse(Qt::LeftButton);
    moveMouse({10, 10});
    // Two moves, because the first one only records a position and would never close the player
    // anyway.
    moveMouse({20, 20});
    EXPECT_FALSE(m_form->isClosed());
    endGrace();
    pressKey(Qt::Key_A);
    EXPECT_TRUE(m_form->isClosed());
}

TEST_F(ScreenFormTest, TheGraceEndsWithItsTimeEvenBeforeItsTimerIsDelivered)
{
    write(SettingsKeys::ScreenRestore, 2);
    start();
    // As after an event loop held up past the grace: the timer is due, its
    // timeout not yet delivered when the input is.
    m_form->Timer2.start(1);
    QThread::msleep(20);
    // Confirms the situation under test: the timer still counts as active although it is overdue.
    ASSERT_TRUE(m_form->Timer2.isActive());
    moveMouse({10, 10});
    moveMouse({20, 20});
    EXPECT_TRUE(m_form->isClosed());
}

// One key for the table below: the Qt key, the native keysym sent along with it, and whether the
// filter has to swallow it.
struct KeyCase
{
    const char* what;
    int key;
    quint32 keysym;
    bool swallowed;
};

// Adds the parameter to the existing fixture, which already is a gtest Test.
class ScreenFormKeyTest : public ScreenFormTest, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(ScreenFormKeyTest, SwallowedKeysNeverEndThePlayerOthersDo)
{
    const KeyCase& c = GetParam();
    start();
    endGrace();
    // The result is true for both kinds of key, so it cannot tell them apart. What differs is
    // whether the form is closed afterwards.
    const bool eaten = pressKey(c.key, c.keysym);
    EXPECT_EQ(eaten, true) << "every key press is the player's";
    EXPECT_EQ(m_form->isClosed(), !c.swallowed);
    // The release of a swallowed key reaches no window either.
    QKeyEvent release(QEvent::KeyRelease, c.key, Qt::NoModifier, 0, c.keysym, 0);
    // For other keys the filter must let the release through, even though the press has just
    // closed the player.
    EXPECT_EQ(m_form->ApplicationEvents1Message(&*m_form, &release), c.swallowed);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ScreenFormKeyTest,
    ::testing::Values(
        KeyCase{"escape", Qt::Key_Escape, 0xff1b, true}, KeyCase{"tab", Qt::Key_Tab, 0xff09, true},
        KeyCase{"shift_tab", Qt::Key_Backtab, 0xfe20, true},
        KeyCase{"f1", Qt::Key_F1, 0xffbe, true}, KeyCase{"f12", Qt::Key_F12, 0xffc9, true},
        KeyCase{"delete", Qt::Key_Delete, 0xffff, true},
        KeyCase{"super_left", Qt::Key_Super_L, 0xffeb, true},
        KeyCase{"super_right", Qt::Key_Super_R, 0xffec, true},
        KeyCase{"menu", Qt::Key_Menu, 0xff67, true},
        KeyCase{"control_left", Qt::Key_Control, 0xffe3, true},
        KeyCase{"control_right", Qt::Key_Control, 0xffe4, true},
        KeyCase{"escape_without_keysym", Qt::Key_Escape, 0, true},
        // The keypad's twins of swallowed keys.
        KeyCase{"kp_delete", Qt::Key_Delete, 0xff9f, true},
        KeyCase{"kp_tab", Qt::Key_Tab, 0xff89, true}, KeyCase{"kp_f1", Qt::Key_F1, 0xff91, true},
        KeyCase{"kp_f4", Qt::Key_F4, 0xff94, true},
        // Delete's key with NumLock on is no Delete.
        KeyCase{"kp_decimal", Qt::Key_Period, 0xffae, false},
        KeyCase{"letter", Qt::Key_A, 0x61, false}, KeyCase{"space", Qt::Key_Space, 0x20, false},
        KeyCase{"f13_is_not_listed", Qt::Key_F13, 0xffca, false},
        KeyCase{"shift", Qt::Key_Shift, 0xffe1, false}),
    caseName<KeyCase>);

TEST_F(ScreenFormTest, KeysOnlyModeIgnoresTheMouse)
{
    // The base state stores no ScreenRestore value, and that means keys only.
    start();
    endGrace();
    moveMouse({10, 10});
    moveMouse({400, 300});
    clickMouse(Qt::LeftButton);
    clickMouse(Qt::RightButton);
    EXPECT_FALSE(m_form->isClosed());
}

TEST_F(ScreenFormTest, WithTheMouseTheFirstMoveOnlyRecordsThePosition)
{
    write(SettingsKeys::ScreenRestore, 2);
    start();
    endGrace();
    moveMouse({10, 10});
    EXPECT_EQ(m_form->MouseX, 10);
    EXPECT_EQ(m_form->MouseY, 10);
    // A move event to the same place is not movement; only a changed position ends the player, and
    // one pixel is enough.
    moveMouse({10, 10});
    EXPECT_FALSE(m_form->isClosed());
    moveMouse({11, 10});
    EXPECT_TRUE(m_form->isClosed());
}

TEST_F(ScreenFormTest, WithTheMouseAnyButtonEndsThePlayer)
{
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        write(SettingsKeys::ScreenRestore, 2);
        // A closed form cannot be used again, so every button gets a fresh start.
        start();
        endGrace();
        clickMouse(button);
        EXPECT_TRUE(m_form->isClosed()) << button;
        m_form.reset();
    }
}

TEST_F(ScreenFormTest, ClosingEmitsClosedOnceAndHidesTheCover)
{
    start();
    QSignalSpy closed(&*m_form, &nimbra::TScreenForm::closed);
    m_form->ClosePlayer();
    m_form->ClosePlayer();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(m_form->isVisible());
}

class ScreenFormPasswordTest : public ScreenFormTest
{
protected:
    // The password is stored as a hash before the form starts. With the grace over as well, the
    // next key press in each test opens the prompt.
    void SetUp() override
    {
        ScreenFormTest::SetUp();
        write(SettingsKeys::ScreenPassword, HashPassword(QStringLiteral("Secret")));
        start();
        endGrace();
    }
};

TEST_F(ScreenFormPasswordTest, TheRightPasswordEndsThePlayer)
{
    // Arranged before the key press, which does not return until the prompt has been answered.
    typeAndConfirm("Secret");
    pressKey(Qt::Key_A);
    EXPECT_EQ(m_promptsSeen, QStringList{""});
    EXPECT_TRUE(m_form->isClosed());
    // The prompt's time limit must stop together with the prompt.
    EXPECT_FALSE(m_form->Timer1.isActive());
}

TEST_F(ScreenFormPasswordTest, AWrongPasswordOrCancelKeepsItRunningWithoutAMessage)
{
    // Differs from the password only in the case of one letter, which is enough to be refused.
    typeAndConfirm("secret");
    pressKey(Qt::Key_A);
    EXPECT_FALSE(m_form->isClosed());
    EXPECT_TRUE(m_messages.shown.isEmpty());

    // The right text is in the box, but Cancel must not count as an answer.
    whenPrompted([this] {
        m_prompt.Edit1->setText("Secret");
        m_prompt.ButtonCancel->click();
    });
    pressKey(Qt::Key_B);
    EXPECT_FALSE(m_form->isClosed());
    // The box was emptied before each use.
    EXPECT_EQ(m_promptsSeen, (QStringList{"", ""}));
    EXPECT_FALSE(m_form->Timer1.isActive());
}

TEST_F(ScreenFormPasswordTest, ThePromptLeftAloneClosesAtItsTimeLimit)
{
    whenPrompted([this] {
        EXPECT_TRUE(m_form->Timer1.isActive());
        EXPECT_EQ(m_form->Timer1.interval(), 30000);
        // The right password is already typed, so this also shows that running out of time is not
        // taken as OK.
        m_prompt.Edit1->setText("Secret");
        // Stands in for the 30 seconds of waiting.
        m_form->Timer1Timer();
    });
    pressKey(Qt::Key_A);
    EXPECT_FALSE(m_form->isClosed());
    EXPECT_FALSE(m_prompt.isVisible());
}

TEST_F(ScreenFormPasswordTest, InputWhileThePromptIsUpIsIgnoredButKeysReachIt)
{
    whenPrompted([this] {
        // One recorded prompt at the end of the test shows that this key, sent to the player's
        // window, was ignored.
        pressKey(Qt::Key_B); // would open a second prompt
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, 0, 0xff1b, 0);
        QApplication::sendEvent(m_prompt.Edit1, &escape);
        EXPECT_TRUE(m_prompt.isVisible()) << "Escape does not cancel the prompt";
        // The "S" goes through the event path and only the rest is inserted directly. The password
        // can therefore match only if the filter let the letter reach the box.
        QKeyEvent letter(QEvent::KeyPress, Qt::Key_S, Qt::NoModifier, "S");
        QApplication::sendEvent(m_prompt.Edit1, &letter);
        m_prompt.Edit1->insert("ecret");
        m_prompt.ButtonOk->click();
    });
    pressKey(Qt::Key_A);
    EXPECT_EQ(m_promptsSeen.size(), 1);
    EXPECT_TRUE(m_form->isClosed());
}

TEST_F(ScreenFormPasswordTest, EnterInThePasswordBoxConfirmsLikeOk)
{
    whenPrompted([this] {
        m_prompt.Edit1->setText("Secret");
        // The prompt has to take this key itself: it confirms, and no character may end up in the
        // text, or the comparison would fail.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QApplication::sendEvent(m_prompt.Edit1, &enter);
        EXPECT_EQ(m_prompt.Edit1->text(), "Secret") << "the box receives nothing";
    });
    pressKey(Qt::Key_A);
    EXPECT_TRUE(m_form->isClosed());
}

TEST_F(ScreenFormPasswordTest, ASignalWhileThePromptIsUpEndsBoth)
{
    // Closing the player has to end the prompt's modal loop as well, or the key press below would
    // never return.
    whenPrompted([this] { m_form->ClosePlayer(); });
    pressKey(Qt::Key_A);
    EXPECT_TRUE(m_form->isClosed());
    EXPECT_FALSE(m_prompt.isVisible());
}

TEST_F(ScreenFormPasswordTest, AnOlderPlainPasswordIsComparedExactly)
{
    // Overwrites the hash from SetUp with plain text. The new start below makes a fresh form on
    // the changed setting.
    write(SettingsKeys::ScreenPassword, QStringLiteral("Plain"));
    start();
    endGrace();
    typeAndConfirm("plain");
    pressKey(Qt::Key_A);
    EXPECT_FALSE(m_form->isClosed());
    // A refused answer leaves the player ready to ask again at the next key.
    typeAndConfirm("Plain");
    pressKey(Qt::Key_A);
    EXPECT_TRUE(m_form->isClosed());
}

// The player with a guard whose grab is refused, or given after some
// attempts, as another program's grab would make it.
class ScreenFormGuardTest : public ScreenFormTest
{
protected:
    void startGuarded()
    {
        write(SettingsKeys::ScreenPassword, QStringLiteral("Secret"));
        nimbra::ScreenFormServices s;
        s.registry = backends();
        s.messages = &m_messages;
        s.blanker = &m_blanker;
        s.guard = &m_guard;
        s.listFile = listFile();
        s.loadPlayer = [this](QWidget* parent, QString*) {
            auto player = std::make_unique<FakeShockwaveFlash>(parent);
            m_player = player.get();
            return player;
        };
        m_form.emplace(std::move(s), m_prompt);
        m_form->FormCreate();
        m_form->showCover();
    }
    bool waitFor(const std::function<bool()>& condition, int ms = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition() && timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return condition();
    }

    FakeScreenGuard m_guard;
};

struct RefusalCase
{
    const char* what;
    IScreenGuard::Grab refusal;
    const char* named;
};

class ScreenFormRefusalTest : public ScreenFormGuardTest,
                              public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(ScreenFormRefusalTest, AGrabNotHadWithinTheWaitIsReportedAndEndsThePlayer)
{
    m_guard.freeAfter = -1;
    m_guard.refusal = GetParam().refusal;
    QElapsedTimer waited;
    waited.start();
    startGuarded();
    ASSERT_FALSE(m_guard.kept.isEmpty());
    // Nothing is shown or asked for while another program has the input.
    endGrace();
    pressKey(Qt::Key_A);
    EXPECT_FALSE(m_prompt.isVisible());
    EXPECT_FALSE(m_form->Timer1.isActive());

    ASSERT_TRUE(waitFor([&] { return m_form->isClosed(); }));
    EXPECT_GE(waited.elapsed(), nimbra::TScreenForm::GrabWaitMs);
    EXPECT_GT(m_guard.attempts, 2) << "tried again while it waited";
    ASSERT_EQ(m_messages.shown.size(), 1);
    EXPECT_TRUE(m_messages.shown[0].contains(QLatin1String(GetParam().named)))
        << m_messages.shown[0].toStdString();
    EXPECT_EQ(m_messages.icons[0], IMessageBox::Icon::Warning);
    EXPECT_EQ(m_player, nullptr) << "the player was loaded without the grab";
    EXPECT_TRUE(m_guard.kept.isEmpty());
    EXPECT_FALSE(m_form->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, ScreenFormRefusalTest,
    ::testing::Values(RefusalCase{"keyboard", IScreenGuard::Grab::KeyboardTaken,
                                  "another program holds the keyboard"},
                      RefusalCase{"pointer", IScreenGuard::Grab::PointerTaken,
                                  "another program holds the mouse"},
                      RefusalCase{"other", IScreenGuard::Grab::Failed, "refused"}),
    caseName<RefusalCase>);

TEST_F(ScreenFormGuardTest, AGrabFreedWithinTheWaitIsTakenThenThePlayerLoads)
{
    m_guard.freeAfter = 4;
    startGuarded();
    EXPECT_FALSE(m_form->isInputHeld());
    ASSERT_TRUE(waitFor([&] { return m_player != nullptr; }));
    EXPECT_TRUE(m_guard.held);
    EXPECT_TRUE(m_form->isInputHeld());
    EXPECT_EQ(m_guard.attempts, 5) << "asked again once held";
    EXPECT_TRUE(m_messages.shown.isEmpty());
    m_form->ClosePlayer();
    EXPECT_FALSE(m_guard.held);
    EXPECT_TRUE(m_guard.kept.isEmpty());
}

TEST_F(ScreenFormGuardTest, ThePromptIsKeptOverTheCoverWhileItIsUp)
{
    startGuarded();
    ASSERT_TRUE(waitFor([&] { return m_form->isInputHeld(); }));
    endGrace();
    ASSERT_EQ(m_guard.kept.size(), 1);
    EXPECT_EQ(m_guard.kept[0], &*m_form);
    whenPrompted([this] {
        ASSERT_EQ(m_guard.kept.size(), 2);
        EXPECT_EQ(m_guard.kept[0], &*m_form);
        EXPECT_EQ(m_guard.kept[1], &m_prompt) << "the prompt topmost";
        m_prompt.reject();
    });
    pressKey(Qt::Key_A);
    EXPECT_EQ(m_promptsSeen.size(), 1);
    ASSERT_EQ(m_guard.kept.size(), 1);
    EXPECT_EQ(m_guard.kept[0], &*m_form);
    EXPECT_TRUE(m_guard.held) << "the grab stays on after the prompt";
    m_form->coverAgain();
    EXPECT_EQ(m_guard.restores, 1);
}

TEST(ExitPassFormTest, TheTaskManagerGuardRunsOnlyWhileThePromptIsUp)
{
    FakeTaskManagerGuard guard;
    nimbra::TExitPassForm prompt(guard);
    EXPECT_EQ(prompt.windowTitle(), "Restore Password");
    EXPECT_EQ(prompt.Timer1.interval(), 500);
    EXPECT_FALSE(prompt.Timer1.isActive());
    prompt.show();
    EXPECT_TRUE(prompt.Timer1.isActive());
    EXPECT_TRUE(prompt.Edit1->hasFocus() || QApplication::focusWidget() == prompt.Edit1 ||
                prompt.focusWidget() == prompt.Edit1);
    prompt.Timer1Timer();
    EXPECT_EQ(guard.calls, 1);
    prompt.hide();
    EXPECT_FALSE(prompt.Timer1.isActive());
    EXPECT_EQ(prompt.Edit1->echoMode(), QLineEdit::Password);
}

TEST(ExitPassFormTest, OtherKeysReachThePasswordBox)
{
    FakeTaskManagerGuard guard;
    nimbra::TExitPassForm prompt(guard);
    EXPECT_FALSE(prompt.Edit1KeyPress(Qt::Key_A));
    EXPECT_TRUE(prompt.Edit1KeyPress(Qt::Key_Enter));
}

} // namespace
