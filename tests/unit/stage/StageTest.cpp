// SPDX-License-Identifier: GPL-3.0-or-later
// The stage object on its own: a plain window, a fake desktop and a fake web
// view.
#include "lumet/stage/Stage.h"
#include "platform/fake/FakeDesktopAppearance.h"
#include "platform/fake/FakeStageDesktop.h"
#include "platform/fake/FakeStageView.h"
#include "shared/Errors.h"
#include "shared/Swfinf.h"
#include "shared/swf/SwfWriter.h"
#include "support/EventWait.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

// Stands in for the window class of Qt's X11 tray icon, which the stage must
// leave its right button to.
class QSystemTrayIconSys : public QWidget
{
    Q_OBJECT
};

namespace {

TSwfInfo movieOfSize(int width, int height)
{
    TSwfInfo info;
    info.Status = TSwfInfo::StatusUncompressed;
    info.Width = width;
    info.Height = height;
    return info;
}

class StageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_appearance.picture = QStringLiteral("picture-1");
        m_appearance.colour = QStringLiteral("0 0 0");
        m_stage = makeStage();
        m_stage->setBackdropFile(m_dir.filePath(QStringLiteral("_bg.tmp")));
    }

    std::unique_ptr<Stage> makeStage()
    {
        StageServices services;
        services.registry.desktop = &m_appearance;
        services.desktop = &m_desktop;
        services.makeView = [this](QWidget* parent) {
            auto view = std::make_unique<FakeStageView>(parent);
            m_view = view.get();
            return view;
        };
        services.pageBase = QUrl::fromLocalFile(QStringLiteral("/app/web/"));
        return std::make_unique<Stage>(
            m_window, std::move(services),
            StageCharacter{[this] { return m_shown; }, [this] { return m_movie; }});
    }

    // The stage built at `corner` for a `size` movie, shown, its page loaded
    // and, when `drawn`, drawn, with the fakes' records cleared.
    void showBuiltStage(QPoint corner = {100, 50}, QSize size = {160, 180}, bool drawn = true)
    {
        m_stage->setCorner({corner.x(), corner.y()});
        m_stage->PlaceStage(StageRule::Dialog, movieOfSize(size.width(), size.height()));
        m_shown = true;
        m_stage->BuildStage();
        m_view->complete(true);
        m_stage->ShowStage();
        if (drawn)
            m_view->drawn();
        m_desktop.grabs.clear();
        m_desktop.grabsWhileConcealed.clear();
        m_desktop.waited.clear();
        m_view->log.clear();
        m_view->scripts.clear();
    }

    QRect stageRect() const
    {
        return QRect(QPoint(m_stage->StageLeft(), m_stage->StageTop()),
                     QPoint(m_stage->StageRight() - 1, m_stage->StageBottom() - 1));
    }

    // `type` at the screen position `global` in `window` (the stage's window
    // when none), as the application's filter sees it, before the window.
    bool mouse(QEvent::Type type, Qt::MouseButton button, QPoint global, QWindow* window = nullptr)
    {
        QWindow* target = window ? window : m_window.windowHandle();
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
        QMouseEvent event(type, QPointF(global - target->position()), QPointF(global), button, held,
                          Qt::NoModifier);
        return m_stage->ApplicationEvents1Message(target, &event, m_commandsEnabled);
    }

    QTemporaryDir m_dir;
    QWidget m_window{nullptr, Qt::FramelessWindowHint}; // as the main window is
    FakeDesktopAppearance m_appearance;
    FakeStageDesktop m_desktop;
    FakeStageView* m_view = nullptr;
    bool m_shown = true;
    bool m_commandsEnabled = true;
    QString m_movie = QStringLiteral("/app/Lumets/my #1 \"lumet\".swf");
    int m_movies = 0;
    std::unique_ptr<Stage> m_stage;
};

TEST_F(StageTest, buildCopiesTheDesktopUnderTheStageAndLoadsItsPage)
{
    ASSERT_TRUE(m_view);
    EXPECT_EQ(m_view->widget()->parent(), &m_window);
    m_stage->setCorner({700, 40});
    m_stage->PlaceStage(StageRule::Dialog, movieOfSize(160, 180));
    m_stage->BuildStage();

    // The desktop is uncovered, given time, then copied where the stage goes.
    EXPECT_EQ(m_desktop.desktopShown, 1);
    EXPECT_EQ(m_desktop.waited, QList<int>{500});
    EXPECT_EQ(m_desktop.grabs, QList<QRect>{QRect(700, 40, 160, 180)});
    // Once copied, the desktop is covered again: the user's windows are back.
    EXPECT_EQ(m_desktop.restoredAfterGrabs, QList<int>{1});
    const QImage backdrop(m_stage->BackdropFile(), "JPEG");
    ASSERT_EQ(backdrop.size(), QSize(160, 180));
    const QColor seen = backdrop.pixelColor(80, 90);
    EXPECT_NEAR(seen.red(), m_desktop.colour.red(), 2);
    EXPECT_NEAR(seen.blue(), m_desktop.colour.blue(), 2);

    EXPECT_EQ(m_window.geometry(), QRect(700, 40, 160, 180));
    EXPECT_EQ(m_view->widget()->geometry(), QRect(0, 0, 160, 180));
    ASSERT_EQ(m_view->pages.size(), 1);
    const QString& page = m_view->pages.front();
    EXPECT_TRUE(page.contains(QUrl::fromLocalFile(m_stage->BackdropFile()).toString()));
    EXPECT_TRUE(page.contains(QStringLiteral("Lumets/my%20%231%20%22lumet%22.swf")));
    EXPECT_TRUE(page.contains(QStringLiteral("width=\"160\" height=\"180\"")));
    EXPECT_EQ(m_view->base, QUrl::fromLocalFile(QStringLiteral("/app/web/")));

    // The first build starts the watch; later builds leave it as it is.
    EXPECT_TRUE(m_stage->isBuilt());
    EXPECT_TRUE(m_stage->Timer3().isActive());
    EXPECT_EQ(m_stage->Timer3().interval(), 1000);
    m_stage->Timer3().stop();
    m_movie = QStringLiteral("/app/Lumets/other.swf");
    m_stage->BuildStage();
    EXPECT_FALSE(m_stage->Timer3().isActive());
    ASSERT_EQ(m_view->pages.size(), 2);
    EXPECT_TRUE(m_view->pages.back().contains(QStringLiteral("Lumets/other.swf")));
}

// A movie that can make no sound plays without an audio output (nothing
// mixes its silence); any other movie, or one that cannot be read, has one.
TEST_F(StageTest, onlyAMovieThatMayMakeSoundGetsAnAudioOutput)
{
    const auto write = [this](const char* name, const QByteArray& tags) {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(swfmake::assembleMovie(10, 160, 180, 24, 1,
                                          tags + swfmake::tag(swfmake::TagEnd, {}), true));
        return path;
    };
    const QByteArray frame = swfmake::tag(swfmake::TagShowFrame, {});
    const QString silent = write("silent.swf", frame);
    const QString scripted =
        // Its script calls a method, as `new Sound().start()` does.
        write("scripted.swf",
              swfmake::tag(swfmake::TagDoAction, QByteArray("\x52\x00", 2)) + frame);

    showBuiltStage();
    EXPECT_TRUE(m_view->audioOutput) << "a movie that cannot be read";
    m_movie = silent;
    m_stage->BuildStage();
    EXPECT_FALSE(m_view->audioOutput);
    m_movie = scripted;
    m_stage->BuildStage();
    EXPECT_TRUE(m_view->audioOutput);

    // Built while hidden, the page is loaded when shown, with its movie's say.
    m_shown = false;
    m_stage->HideStage();
    m_movie = silent;
    m_stage->BuildStage();
    EXPECT_TRUE(m_view->audioOutput) << "no page was loaded yet";
    m_shown = true;
    m_stage->ShowStage();
    EXPECT_EQ(m_view->log.count(QStringLiteral("load")), 3);
    EXPECT_FALSE(m_view->audioOutput);
}

TEST_F(StageTest, stagePartlyOffTheScreenComesOnAndAnUnreadableScreenStillBuilds)
{
    m_desktop.unreadable = true;
    m_stage->setCorner({-20, 700});
    // Start-up brings a stored corner past the edge fully onto the screen.
    m_stage->PlaceStage(StageRule::Startup, TSwfInfo{}); // no size: 210 x 210
    EXPECT_EQ(stageRect(), QRect(0, 768 - 210, 210, 210));
    m_stage->BuildStage();
    const QImage backdrop(m_stage->BackdropFile(), "JPEG");
    ASSERT_EQ(backdrop.size(), QSize(210, 210));
    EXPECT_LT(qGray(backdrop.pixel(100, 100)), 5);
    EXPECT_EQ(m_view->pages.size(), 1);
}

TEST_F(StageTest, backdropThatCannotBeWrittenStopsTheBuild)
{
    m_stage->setBackdropFile(m_dir.filePath(QStringLiteral("gone/_bg.tmp")));
    m_stage->setCorner({0, 0});
    m_stage->PlaceStage(StageRule::Dialog, movieOfSize(100, 100));
    EXPECT_THROW(m_stage->BuildStage(), EFCreateError);
    EXPECT_TRUE(m_view->pages.isEmpty());
    EXPECT_FALSE(m_stage->isBuilt());
    EXPECT_FALSE(m_stage->Timer3().isActive());
}

TEST_F(StageTest, placeSetsTheStageRectangleFromTheHeaderAndTheScreen)
{
    m_desktop.screen = QSize(1280, 1024);
    m_stage->setCorner({-1, -1});
    m_stage->PlaceStage(StageRule::Startup, movieOfSize(550, 400));
    EXPECT_EQ(stageRect(), QRect(1280 - 600, 50, 550, 400));

    TSwfInfo noSize;
    noSize.Status = TSwfInfo::StatusBadRectangle;
    m_stage->setCorner({1200, 900});
    m_stage->PlaceStage(StageRule::Menu, noSize);
    EXPECT_EQ(stageRect(), QRect(1280 - 210, 1024 - 210, 210, 210));

    // A header that declares more than the screen holds: as high as the
    // screen, so not 50 down from its top.
    m_stage->setCorner({-1, -1});
    m_stage->PlaceStage(StageRule::Startup, movieOfSize(8000, 8000));
    EXPECT_EQ(stageRect(), QRect(1280 - 1024 - 50, 0, 1024, 1024));
}

TEST_F(StageTest, hugeMovieFitsTheMonitorItsCornerIsOn)
{
    // A small monitor left of the primary, which starts at 800,0.
    m_desktop.primaryAt = QPoint(800, 0);
    m_desktop.screen = QSize(1024, 768);
    m_desktop.others = {QRect(0, 0, 800, 600)};

    m_stage->setCorner({-1, -1});
    m_stage->PlaceStage(StageRule::Startup, movieOfSize(8000, 8000));
    EXPECT_EQ(stageRect(), QRect(800 + 1024 - 768 - 50, 0, 768, 768));

    m_stage->setCorner({10, 10});
    m_stage->PlaceStage(StageRule::Menu, movieOfSize(8000, 8000));
    EXPECT_EQ(stageRect(), QRect(10, 0, 600, 600));
}

// Hiding, showing and rebuilding, with the player's pauses answering only
// when the script says so.
enum class Step
{
    Hide,    // "Hide Lumet"
    Show,    // "Show Lumet"
    Rebuild, // the watch's rebuild: shown again only when the character is
    Reload,  // a rebuild for another movie, which needs a page of its own
    Load,    // the page reports itself loaded
    Answer,  // the oldest pause under way answers
};

struct ProtocolCase
{
    const char* name;
    std::vector<Step> steps;
    QStringList log; // what the view was asked, in order
    bool visible;
};

void PrintTo(const ProtocolCase& c, std::ostream* os)
{
    *os << c.name;
}

class HideShowProtocol : public StageTest, public ::testing::WithParamInterface<ProtocolCase>
{
};

TEST_P(HideShowProtocol, keepsAHiddenPageStillAndAShownOnePlaying)
{
    showBuiltStage();
    m_view->holdPauses = true;
    for (const Step step : GetParam().steps) {
        switch (step) {
        case Step::Hide:
            m_shown = false;
            m_stage->HideStage();
            break;
        case Step::Show:
            m_shown = true;
            m_stage->ShowStage();
            break;
        case Step::Rebuild:
            m_stage->rebuild(m_shown);
            break;
        case Step::Reload:
            m_movie = QStringLiteral("/app/Lumets/movie%1.swf").arg(++m_movies);
            m_stage->rebuild(m_shown);
            break;
        case Step::Load:
            m_view->complete(true);
            break;
        case Step::Answer: {
            ASSERT_FALSE(m_view->held.empty());
            auto answer = std::move(m_view->held.front());
            m_view->held.erase(m_view->held.begin());
            answer();
            break;
        }
        }
    }
    EXPECT_EQ(m_view->log, GetParam().log);
    EXPECT_EQ(m_window.isVisible(), GetParam().visible);
}

using S = Step;
const QString kPause = QStringLiteral("pause");
const QString kFreeze = QStringLiteral("freeze");
const QString kResume = QStringLiteral("resume");
const QString kLoad = QStringLiteral("load");
const QString kSwap = QStringLiteral("swap");

INSTANTIATE_TEST_SUITE_P(
    Rows, HideShowProtocol,
    ::testing::Values(
        // The window stays up until the player has stopped.
        ProtocolCase{"hideWaitsForThePause", {S::Hide}, {kPause}, true},
        ProtocolCase{"hideAnsweredHidesAndFreezes", {S::Hide, S::Answer}, {kPause, kFreeze}, false},
        ProtocolCase{
            "showResumes", {S::Hide, S::Answer, S::Show}, {kPause, kFreeze, kResume}, true},
        // A show before the pause answers wins; the late answer changes nothing.
        ProtocolCase{
            "showBeforeTheAnswerWins", {S::Hide, S::Show, S::Answer}, {kPause, kResume}, true},
        // Only the latest hide's answer may hide the window.
        ProtocolCase{"earlierHidesAnswerIsStale",
                     {S::Hide, S::Show, S::Hide, S::Answer},
                     {kPause, kResume, kPause},
                     true},
        ProtocolCase{"latestHidesAnswerCounts",
                     {S::Hide, S::Show, S::Hide, S::Answer, S::Answer},
                     {kPause, kResume, kPause, kFreeze},
                     false},
        // A rebuilt page is never hidden by an older pause.
        ProtocolCase{
            "rebuildWhileHidingDropsThePause", {S::Hide, S::Rebuild, S::Answer}, {kPause}, false},
        ProtocolCase{"shownPageLoadedPlaysOn", {S::Reload, S::Load}, {kLoad}, true},
        // The running page stays and takes the new backdrop.
        ProtocolCase{"shownRebuildSwapsTheBackdrop", {S::Rebuild}, {kSwap}, true},
        ProtocolCase{
            "pageStillLoadingIsLoadedAgain", {S::Reload, S::Rebuild}, {kLoad, kLoad}, true},
        ProtocolCase{"resumedPageSwapsTheBackdrop",
                     {S::Hide, S::Show, S::Rebuild},
                     {kPause, kResume, kSwap},
                     true},
        // A hidden stage's page is loaded only when it is shown again.
        ProtocolCase{"hiddenRebuildLoadsItsPageWhenShown",
                     {S::Hide, S::Answer, S::Rebuild, S::Show},
                     {kPause, kFreeze, kLoad},
                     true},
        // A page frozen before it completed loading is loaded afresh.
        ProtocolCase{"pageHiddenWhileLoadingIsLoadedAgainWhenShown",
                     {S::Reload, S::Hide, S::Answer, S::Show},
                     {kLoad, kPause, kFreeze, kLoad},
                     true},
        ProtocolCase{"pageCompletingWhileHiddenIsFrozenAndLoadedAgainWhenShown",
                     {S::Reload, S::Hide, S::Answer, S::Load, S::Answer, S::Show},
                     {kLoad, kPause, kFreeze, kPause, kFreeze, kLoad},
                     true},
        ProtocolCase{"pageCompletingWhileHiddenShownBeforeItsPauseAnswers",
                     {S::Reload, S::Hide, S::Answer, S::Load, S::Show, S::Answer},
                     {kLoad, kPause, kFreeze, kPause, kLoad},
                     true}),
    [](const auto& info) { return std::string(info.param.name); });

// A stage hidden for long gives its page's memory back: the view goes, and
// the next show loads the last build's page into a new one.
class HiddenLong : public StageTest
{
protected:
    // Hidden and frozen, then the drop's time-out passes; the view that
    // played is gone when this returns true.
    bool hideAndWaitOut()
    {
        QPointer<QWidget> played = m_view->widget();
        m_shown = false;
        m_stage->HideStage();
        if (!m_stage->dropPageTimer().isActive())
            return false;
        m_stage->dropPageTimer().setInterval(1);
        return waitFor([&] { return played.isNull(); }, 5000);
    }
};

TEST_F(HiddenLong, dropsTheViewAndShowLoadsTheLastPageOnTheSameBackdrop)
{
    showBuiltStage({100, 50}, {160, 180});
    const QString page = m_view->pages.back();
    const QByteArray backdrop = [&] {
        QFile f(m_stage->BackdropFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(backdrop.isEmpty());
    // Minutes: hiding for a moment keeps the movie where it stood.
    m_shown = false;
    m_stage->HideStage();
    ASSERT_TRUE(m_stage->dropPageTimer().isActive());
    EXPECT_GE(m_stage->dropPageTimer().interval(), 60000);
    m_shown = true;
    m_stage->ShowStage();
    EXPECT_FALSE(m_stage->dropPageTimer().isActive());

    ASSERT_TRUE(hideAndWaitOut());
    EXPECT_EQ(m_stage->CppWebBrowser1(), nullptr);
    EXPECT_FALSE(m_window.isVisible());

    m_shown = true;
    m_stage->ShowStage();
    ASSERT_NE(m_stage->CppWebBrowser1(), nullptr);
    EXPECT_EQ(m_view->widget()->parent(), &m_window);
    EXPECT_EQ(m_view->widget()->geometry(), QRect(0, 0, 160, 180));
    // The same page on the same copy: no new copy of the desktop.
    EXPECT_EQ(m_view->pages, QStringList{page});
    EXPECT_EQ(m_view->log, QStringList{kLoad});
    EXPECT_TRUE(m_desktop.grabs.isEmpty());
    QFile f(m_stage->BackdropFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), backdrop);
    // Shown, but off the screen until the new page has drawn.
    EXPECT_TRUE(m_window.isVisible());
    EXPECT_TRUE(m_desktop.concealed);
    m_view->complete(true);
    EXPECT_TRUE(m_desktop.concealed);
    ASSERT_TRUE(m_view->drawn());
    EXPECT_FALSE(m_desktop.concealed);
}

TEST_F(HiddenLong, desktopChangedMeanwhileRebuildsOnceForTheNextShow)
{
    showBuiltStage();
    m_stage->Timer3Timer(); // the first values
    ASSERT_TRUE(hideAndWaitOut());
    m_appearance.picture = QStringLiteral("picture-2");
    m_stage->Timer3Timer();
    EXPECT_EQ(m_desktop.grabs.size(), 1);
    EXPECT_FALSE(m_window.isVisible());
    EXPECT_EQ(m_stage->CppWebBrowser1(), nullptr); // nothing loads while hidden

    m_shown = true;
    m_stage->ShowStage();
    ASSERT_NE(m_stage->CppWebBrowser1(), nullptr);
    EXPECT_EQ(m_view->log, QStringList{kLoad});
    EXPECT_EQ(m_desktop.grabs.size(), 1);
    EXPECT_TRUE(m_desktop.concealed);
}

TEST_F(HiddenLong, aPageNotYetFrozenOrShownAgainIsKept)
{
    showBuiltStage();
    // The pause has not answered: the page still runs, nothing is timed.
    m_view->holdPauses = true;
    m_shown = false;
    m_stage->HideStage();
    EXPECT_FALSE(m_stage->dropPageTimer().isActive());
    // A show before the answer wins, and the late answer starts nothing.
    m_shown = true;
    m_stage->ShowStage();
    ASSERT_EQ(m_view->held.size(), 1u);
    auto answer = std::move(m_view->held.front());
    m_view->held.clear();
    answer();
    EXPECT_FALSE(m_stage->dropPageTimer().isActive());
    EXPECT_NE(m_stage->CppWebBrowser1(), nullptr);
    EXPECT_TRUE(m_window.isVisible());
}

TEST_F(HiddenLong, anotherMovieChosenWhileDroppedLoadsWhenShown)
{
    showBuiltStage();
    ASSERT_TRUE(hideAndWaitOut());
    m_movie = QStringLiteral("/app/Lumets/other.swf");
    m_stage->rebuild(false);
    EXPECT_EQ(m_stage->CppWebBrowser1(), nullptr);
    m_shown = true;
    m_stage->ShowStage();
    ASSERT_NE(m_stage->CppWebBrowser1(), nullptr);
    ASSERT_EQ(m_view->pages.size(), 1);
    EXPECT_TRUE(m_view->pages.front().contains(QStringLiteral("other.swf")));
}

// Nothing of a page shows before it has drawn its movie.
TEST_F(StageTest, loadedPageStaysConcealedUntilItsFirstFrame)
{
    m_stage->setCorner({100, 50});
    m_stage->PlaceStage(StageRule::Dialog, movieOfSize(160, 180));
    m_stage->BuildStage();
    // Concealed before it is ever mapped.
    EXPECT_TRUE(m_desktop.concealed);
    EXPECT_EQ(m_desktop.concealedWindow, m_window.windowHandle());
    EXPECT_FALSE(m_window.isVisible());
    m_stage->ShowStage();
    m_view->complete(true);
    EXPECT_TRUE(m_window.isVisible()); // mapped, so that the page draws
    EXPECT_TRUE(m_desktop.concealed);
    ASSERT_TRUE(m_view->drawn());
    EXPECT_FALSE(m_desktop.concealed);
    EXPECT_FALSE(m_stage->revealTimer().isActive());
}

TEST_F(StageTest, rebuildAfterADragKeepsThePageAndShowsItOnceTheNewBackdropIsDrawn)
{
    showBuiltStage();
    m_view->pages.clear();
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, {150, 100});
    mouse(QEvent::MouseMove, Qt::LeftButton, {250, 110});
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {250, 110});
    QCoreApplication::processEvents();

    // Copied with the stage off the screen but its page running on.
    EXPECT_EQ(m_desktop.grabs, QList<QRect>{QRect(200, 60, 160, 180)});
    EXPECT_EQ(m_desktop.grabsWhileConcealed, QList<bool>{true});
    EXPECT_TRUE(m_view->pages.isEmpty());
    EXPECT_EQ(m_view->log, QStringList{QStringLiteral("swap")});
    ASSERT_EQ(m_view->backdrops.size(), 1);
    EXPECT_EQ(m_view->backdrops.front().adjusted(QUrl::RemoveQuery),
              QUrl::fromLocalFile(m_stage->BackdropFile()));
    EXPECT_EQ(m_window.geometry(), QRect(200, 60, 160, 180));
    EXPECT_TRUE(m_window.isVisible());
    EXPECT_TRUE(m_desktop.concealed);
    ASSERT_TRUE(m_view->drawn());
    EXPECT_FALSE(m_desktop.concealed);

    // The same file again, under a name the page has not cached.
    m_stage->rebuild(true);
    ASSERT_EQ(m_view->backdrops.size(), 2);
    EXPECT_NE(m_view->backdrops.at(0), m_view->backdrops.at(1));
}

// What a rebuild of a shown, drawn stage needs: a new page only when the one
// running cannot show the result.
struct KeepCase
{
    const char* name;
    const char* movie; // the character's file at the rebuild; null: the same
    QSize size;        // the stage's size at the rebuild
    QString asked;     // what the view is asked
};

void PrintTo(const KeepCase& c, std::ostream* os)
{
    *os << c.name;
}

class RebuildKeepsPage : public StageTest, public ::testing::WithParamInterface<KeepCase>
{
};

TEST_P(RebuildKeepsPage, onlyWhenMovieAndSizeStay)
{
    showBuiltStage();
    if (GetParam().movie)
        m_movie = QString::fromUtf8(GetParam().movie);
    m_stage->PlaceStage(StageRule::Dialog,
                        movieOfSize(GetParam().size.width(), GetParam().size.height()));
    m_stage->rebuild(true);
    EXPECT_EQ(m_view->log, QStringList{GetParam().asked});
    EXPECT_TRUE(m_desktop.concealed);
    EXPECT_TRUE(m_window.isVisible());
    m_view->drawn();
    EXPECT_FALSE(m_desktop.concealed);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RebuildKeepsPage,
    ::testing::Values(KeepCase{"sameMovieAndSize", nullptr, {160, 180}, QStringLiteral("swap")},
                      KeepCase{
                          "otherMovie", "/app/Lumets/b.swf", {160, 180}, QStringLiteral("load")},
                      KeepCase{"otherSize", nullptr, {200, 180}, QStringLiteral("load")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StageTest, frameOfAnEarlierPageRevealsNothing)
{
    showBuiltStage({100, 50}, {160, 180}, false);
    auto late = m_view->takeDrawn();
    m_movie = QStringLiteral("/app/Lumets/b.swf");
    m_stage->rebuild(true);
    ASSERT_TRUE(late);
    late();
    EXPECT_TRUE(m_desktop.concealed);
    ASSERT_TRUE(m_view->drawn());
    EXPECT_FALSE(m_desktop.concealed);
}

TEST_F(StageTest, keptPageWhoseBackdropCannotBeWrittenIsShownWhereItWas)
{
    showBuiltStage();
    m_stage->setBackdropFile(m_dir.filePath(QStringLiteral("gone/_bg.tmp")));
    m_stage->setCorner({300, 200});
    m_stage->PlaceStage(StageRule::Dialog, movieOfSize(160, 180));
    EXPECT_THROW(m_stage->rebuild(true), EFCreateError);
    EXPECT_EQ(m_desktop.grabsWhileConcealed, QList<bool>{true});
    EXPECT_FALSE(m_desktop.concealed);
    EXPECT_TRUE(m_window.isVisible());
    EXPECT_EQ(m_window.geometry(), QRect(100, 50, 160, 180));
    EXPECT_TRUE(m_view->backdrops.isEmpty());
}

TEST_F(StageTest, movieThatNeverDrawsIsShownAnyway)
{
    showBuiltStage({100, 50}, {160, 180}, false);
    ASSERT_TRUE(m_desktop.concealed);
    ASSERT_TRUE(m_stage->revealTimer().isActive());
    EXPECT_GE(m_stage->revealTimer().interval(), 2000); // not before a slow first frame
    m_stage->revealTimer().setInterval(1);
    ASSERT_TRUE(waitFor([&] { return !m_desktop.concealed; }, 5000));
    EXPECT_TRUE(m_window.isVisible());
    m_view->drawn(); // at last: nothing more to do
    EXPECT_EQ(m_desktop.concealLog, (QList<bool>{true, false}));
}

TEST_F(StageTest, hiddenBeforeItsFirstFrameNothingStaysConcealed)
{
    showBuiltStage({100, 50}, {160, 180}, false);
    m_shown = false;
    m_stage->HideStage();
    EXPECT_FALSE(m_window.isVisible());
    EXPECT_FALSE(m_desktop.concealed);
    EXPECT_FALSE(m_stage->revealTimer().isActive());
}

TEST_F(StageTest, documentCompleteRemovesTheBodyBorder)
{
    showBuiltStage();
    m_view->complete(false);
    EXPECT_TRUE(m_view->scripts.isEmpty());
    m_view->complete(true);
    ASSERT_EQ(m_view->scripts.size(), 1);
    EXPECT_TRUE(m_view->scripts.front().contains(QStringLiteral("body.style.border='none'")));
}

// The backdrop watch, one tick at a time, on a desktop that tells of its
// changes and on one that does not (then Timer3 ticks every second).
class WatchTick : public StageTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        m_appearance.notifies = GetParam();
        StageTest::SetUp();
    }
    // After a tick, a polled watch waits for its next second; a notified
    // one for the next change.
    bool timerRunsAfterATick() const { return !GetParam(); }
};

TEST_P(WatchTick, remembersTheFirstValuesAndRebuildsOnAChange)
{
    EXPECT_EQ(m_stage->watchIsNotified(), GetParam());
    EXPECT_EQ(m_stage->Timer3().isSingleShot(), GetParam());
    showBuiltStage();
    m_stage->Timer3Timer();
    EXPECT_EQ(m_stage->LastWallpaper(), QStringLiteral("picture-1"));
    EXPECT_EQ(m_stage->LastBackground(), QStringLiteral("0 0 0"));
    EXPECT_TRUE(m_desktop.grabs.isEmpty());
    EXPECT_EQ(m_stage->Timer3().isActive(), timerRunsAfterATick());

    m_stage->Timer3Timer();
    EXPECT_TRUE(m_desktop.grabs.isEmpty()); // nothing changed

    m_appearance.picture = QStringLiteral("picture-2");
    m_stage->Timer3Timer();
    // Hidden, a second to settle, the build (with its own half second).
    EXPECT_EQ(m_desktop.waited, (QList<int>{1000, 500}));
    EXPECT_EQ(m_desktop.grabs.size(), 1);
    EXPECT_EQ(m_stage->LastWallpaper(), QStringLiteral("picture-2"));
    EXPECT_TRUE(m_window.isVisible());
    EXPECT_EQ(m_stage->Timer3().isActive(), timerRunsAfterATick());

    m_appearance.colour = QStringLiteral("10 20 30");
    m_stage->Timer3Timer();
    EXPECT_EQ(m_desktop.grabs.size(), 2);
}

// The values are those the copy was taken against: a change before the
// watch's first tick counts, and so does the first picture of a desktop that
// had none when the stage was copied (xfdesktop or caja starting after lumet).
TEST_P(WatchTick, aChangeSinceTheCopyRebuildsFromTheFirstTick)
{
    struct Case
    {
        const char* name;
        QString copied; // the picture when the stage was built
        QString now;
    };
    const Case cases[] = {
        {"a picture on a desktop that had none", QString(), QStringLiteral("first")},
        {"another picture before the first tick", QStringLiteral("picture-1"),
         QStringLiteral("picture-2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_stage.reset();
        m_stage = makeStage();
        m_stage->setBackdropFile(m_dir.filePath(QStringLiteral("_bg.tmp")));
        m_appearance.picture = c.copied;
        showBuiltStage();
        m_appearance.picture = c.now;
        m_stage->Timer3Timer();
        EXPECT_EQ(m_desktop.grabs.size(), 1);
        EXPECT_EQ(m_stage->LastWallpaper(), c.now);
        m_stage->Timer3Timer();
        EXPECT_EQ(m_desktop.grabs.size(), 1) << "no change since";
    }
}

TEST_P(WatchTick, rebuildsAHiddenStageButLeavesItHidden)
{
    showBuiltStage();
    m_stage->Timer3Timer();
    m_shown = false;
    m_stage->HideStage();
    ASSERT_FALSE(m_window.isVisible());
    m_appearance.picture = QStringLiteral("picture-2");
    m_stage->Timer3Timer();
    EXPECT_EQ(m_desktop.grabs.size(), 1);
    EXPECT_FALSE(m_window.isVisible());
}

TEST_P(WatchTick, goesOnAfterAFailedBuild)
{
    showBuiltStage();
    m_stage->Timer3Timer();
    const QString backdrop = m_stage->BackdropFile();
    m_stage->setBackdropFile(m_dir.filePath(QStringLiteral("gone/_bg.tmp")));
    m_appearance.picture = QStringLiteral("picture-2");
    EXPECT_THROW(m_stage->Timer3Timer(), EFCreateError);
    EXPECT_EQ(m_stage->Timer3().isActive(), timerRunsAfterATick());
    EXPECT_TRUE(m_window.isVisible()); // the previous page, where it was

    // The next change still rebuilds, however it is noticed.
    m_stage->setBackdropFile(backdrop);
    m_appearance.picture = QStringLiteral("picture-3");
    m_appearance.notify();
    if (GetParam()) {
        EXPECT_TRUE(m_stage->Timer3().isActive());
    }
    m_stage->Timer3Timer();
    EXPECT_EQ(m_desktop.grabs.size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Desktops, WatchTick, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "notified" : "polled");
});

// The watch driven by the desktop's notifications through the event loop.
class WatchNotified : public StageTest
{
protected:
    // The first build (which reads the values its copy shows) and its tick.
    void watchStarted()
    {
        m_appearance.wallpaperReads = 0;
        showBuiltStage();
        const int byBuild = m_appearance.wallpaperReads;
        ASSERT_TRUE(waitFor([&] { return m_appearance.wallpaperReads > byBuild; }, 10000));
        ASSERT_FALSE(m_stage->Timer3().isActive());
        m_appearance.wallpaperReads = 0;
    }

    // Waits until the watch's timer has run out: the ticks the changes told
    // have all run and none is due, so the counts are final. A watch that
    // keeps starting its timer again never gets there.
    void settle()
    {
        QCoreApplication::processEvents(); // what a notification may have posted
        ASSERT_TRUE(waitFor([this] { return !m_stage->Timer3().isActive(); }, 10000))
            << "the watch keeps ticking";
    }
};

TEST_F(WatchNotified, aChangeToldRebuildsOnceAndTheWatchThenSleeps)
{
    watchStarted();
    m_appearance.picture = QStringLiteral("picture-2");
    m_appearance.notify();
    ASSERT_TRUE(waitFor([this] { return !m_desktop.grabs.isEmpty(); }, 10000));
    settle();
    EXPECT_EQ(m_desktop.grabs.size(), 1);
    EXPECT_EQ(m_appearance.wallpaperReads, 2) << "the tick, and the copy";
    EXPECT_FALSE(m_stage->Timer3().isActive()) << "nothing runs until the next change";
}

TEST_F(WatchNotified, aBurstGivesOneTickAndNoChangeNoRebuild)
{
    struct Case
    {
        const char* name;
        QString picture; // set before the burst
        int notifications;
        int rebuilds;
    };
    const Case cases[] = {
        {"one change, told five times", QStringLiteral("picture-2"), 5, 1},
        {"told, but nothing changed", QStringLiteral("picture-1"), 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_stage.reset(); // before the next one takes the desktop's notifications
        m_stage = makeStage();
        m_stage->setBackdropFile(m_dir.filePath(QStringLiteral("_bg.tmp")));
        m_appearance.picture = QStringLiteral("picture-1");
        watchStarted();
        m_appearance.picture = c.picture;
        for (int i = 0; i < c.notifications; ++i)
            m_appearance.notify();
        settle();
        EXPECT_EQ(m_appearance.wallpaperReads, 1 + c.rebuilds) << "one tick, and each copy";
        EXPECT_EQ(m_desktop.grabs.size(), c.rebuilds);
    }
}

TEST_F(WatchNotified, changeToldBeforeTheFirstBuildIsNotWatchedYet)
{
    m_appearance.notify();
    settle();
    EXPECT_EQ(m_appearance.wallpaperReads, 0);
    EXPECT_FALSE(m_stage->Timer3().isActive());
}

// The copy reads the values it shows, so the tick after it finds nothing
// new: one rebuild, with the latest picture.
TEST_F(WatchNotified, changeToldDuringARebuildBringsOneMoreTickAfterIt)
{
    watchStarted();
    m_appearance.picture = QStringLiteral("picture-2");
    // The picture changes again while the first rebuild waits for the
    // desktop to settle; the tick must not run inside itself.
    m_desktop.whileWaiting = [this] {
        if (m_appearance.picture == QStringLiteral("picture-2")) {
            m_appearance.picture = QStringLiteral("picture-3");
            m_appearance.notify();
            EXPECT_FALSE(m_stage->Timer3().isActive());
        }
    };
    m_appearance.notify();
    // The tick, the copy, and the tick the change told meanwhile brings.
    ASSERT_TRUE(waitFor([this] { return m_appearance.wallpaperReads == 3; }, 10000));
    settle();
    EXPECT_EQ(m_appearance.wallpaperReads, 3);
    EXPECT_EQ(m_desktop.grabs.size(), 1);
    EXPECT_EQ(m_stage->LastWallpaper(), QStringLiteral("picture-3"));
    EXPECT_FALSE(m_stage->Timer3().isActive());
}

TEST_F(WatchNotified, theStageStopsListeningWhenItGoes)
{
    EXPECT_TRUE(m_appearance.hasHandler());
    m_stage.reset();
    EXPECT_FALSE(m_appearance.hasHandler());
}

// Dragging with the mouse, through the application-wide filter.
TEST_F(StageTest, dragThatMovesRebuildsOnceAtTheNewPlace)
{
    showBuiltStage();
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, {150, 100});
    EXPECT_TRUE(m_stage->Dragging());
    EXPECT_EQ(m_stage->DragOffsetX(), 50);
    EXPECT_EQ(m_stage->DragOffsetY(), 50);
    mouse(QEvent::MouseMove, Qt::LeftButton, {200, 100});
    mouse(QEvent::MouseMove, Qt::LeftButton, {250, 110});
    EXPECT_EQ(m_window.pos(), QPoint(200, 60)); // the old page moves along
    EXPECT_TRUE(m_desktop.grabs.isEmpty());
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {250, 110});
    EXPECT_FALSE(m_stage->Dragging());
    EXPECT_EQ(stageRect(), QRect(200, 60, 160, 180));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_desktop.grabs, QList<QRect>{QRect(200, 60, 160, 180)});
    EXPECT_TRUE(m_window.isVisible());
}

TEST_F(StageTest, clickWithoutMovementDoesNotRebuild)
{
    showBuiltStage();
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, {150, 100});
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {150, 100});
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_desktop.grabs.isEmpty());
    EXPECT_EQ(m_stage->StageLeft(), 100);
}

TEST_F(StageTest, noDragWhileCommandsAreDisabledOrOutsideTheStage)
{
    showBuiltStage();
    m_commandsEnabled = false;
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, {150, 100});
    EXPECT_FALSE(m_stage->Dragging());
    m_commandsEnabled = true;

    // A press in another window of the program (the menu, a dialog).
    QWidget other;
    other.setGeometry(500, 500, 100, 100);
    other.show();
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, {520, 520}, other.windowHandle());
    EXPECT_FALSE(m_stage->Dragging());
    // Its release moves nothing, whatever the stage's corner says.
    m_window.move(300, 300);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {520, 520}, other.windowHandle());
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_desktop.grabs.isEmpty());
    EXPECT_EQ(m_stage->StageLeft(), 100);
}

// A right-button press asks for the menu at the cursor and goes no further,
// except where a window takes the right button itself.
struct RightPressCase
{
    const char* name;
    std::function<std::unique_ptr<QWidget>()> window; // none: the stage's own
    bool opensMenu;
};

void PrintTo(const RightPressCase& c, std::ostream* os)
{
    *os << c.name;
}

class RightPress : public StageTest, public ::testing::WithParamInterface<RightPressCase>
{
};

TEST_P(RightPress, opensTheMenuAtTheCursorUnlessTheWindowTakesIt)
{
    showBuiltStage();
    std::unique_ptr<QWidget> other = GetParam().window ? GetParam().window() : nullptr;
    if (other) {
        other->setGeometry(400, 300, 200, 100);
        other->show();
    }
    QList<QPoint> requests;
    QObject::connect(m_stage.get(), &Stage::menuRequested, m_stage.get(),
                     [&requests](QPoint at) { requests.append(at); });
    const bool consumed = mouse(QEvent::MouseButtonPress, Qt::RightButton, {450, 350},
                                other ? other->windowHandle() : nullptr);
    EXPECT_EQ(consumed, GetParam().opensMenu);
    if (GetParam().opensMenu) {
        EXPECT_EQ(requests, QList<QPoint>{QPoint(450, 350)});
    } else {
        EXPECT_TRUE(requests.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RightPress,
    ::testing::Values(RightPressCase{"onTheStage", nullptr, true},
                      // A dialog of the program: the menu opens there too.
                      RightPressCase{"inADialog", [] { return std::make_unique<QWidget>(); }, true},
                      // The open menu's own press.
                      RightPressCase{"inAPopup", [] { return std::make_unique<QMenu>(); }, false},
                      // The tray icon opens the menu on the release.
                      RightPressCase{"onTheTrayIcon",
                                     [] { return std::make_unique<QSystemTrayIconSys>(); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

#include "StageTest.moc"
