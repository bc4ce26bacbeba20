// SPDX-License-Identifier: GPL-3.0-or-later
// The stage while a compositing manager runs, and when one starts or stops:
// a plain window, fake desktop, compositor and web view.
#include "lumet/stage/Stage.h"
#include "platform/fake/FakeCompositorWatch.h"
#include "platform/fake/FakeDesktopAppearance.h"
#include "platform/fake/FakeStageDesktop.h"
#include "platform/fake/FakeStageView.h"
#include "shared/Swfinf.h"

#include <QCoreApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Runs one Stage against fakes and reads back what those fakes recorded: screen copies, loaded
// pages, view calls and window geometry. A test sets the compositor state, takes the stage through
// place, build, page load and show, clears the records, then makes one change and checks what that
// change alone caused. The fixture owns the window and the fakes, and the stage works on them by
// reference or pointer. The parameterised suite below reuses the same fixture for starting and
// stopping a compositor, with the character shown or hidden.
class TranslucentStageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without a
        // directory for the backdrop file.
        ASSERT_TRUE(m_dir.isValid());
        m_appearance.picture = QStringLiteral("picture-1");
        m_appearance.colour = QStringLiteral("0 0 0");
        StageServices services;
        services.registry.desktop = &m_appearance;
        services.desktop = &m_desktop;
        // The caller gets ownership of the view; the fixture keeps only a raw pointer for
        // inspecting it, null until this factory has run.
        services.makeView = [this](QWidget* parent) {
            auto view = std::make_unique<FakeStageView>(parent);
            m_view = view.get();
            return view;
        };
        services.pageBase = QUrl::fromLocalFile(QStringLiteral("/app/web/"));
        services.compositor = &m_compositor;
        // The first callback reads m_shown at each call, so a test changes the character's state
        // by setting the member before HideStage() or ShowStage().
        m_stage = std::make_unique<Stage>(
            m_window, std::move(services),
            StageCharacter{[this] { return m_shown; }, [] { return QStringLiteral("/m/a.swf"); }});
        m_stage->setBackdropFile(m_dir.filePath(QStringLiteral("_bg.tmp")));
    }

    // Built at 100, 50 as 160 x 180, loaded and shown, the fakes' records
    // cleared.
    void showBuiltStage()
    {
        m_stage->setCorner({100, 50});
        TSwfInfo info;
        info.Status = TSwfInfo::StatusUncompressed;
        info.Width = 160;
        info.Height = 180;
        m_stage->PlaceStage(StageRule::Dialog, info);
        m_stage->BuildStage();
        // The end of the page load is reported by hand, ahead of ShowStage().
        m_view->complete(true);
        m_stage->ShowStage();
        clearRecords();
    }

    void clearRecords()
    {
        // Only the records go. The view's transparent flag stays, so it can still be checked after
        // a clear. Needs m_view to be set.
        m_desktop.desktopShown = 0;
        m_desktop.grabs.clear();
        m_desktop.waited.clear();
        m_view->pages.clear();
        m_view->log.clear();
    }

    void mouse(QEvent::Type type, QPoint global)
    {
        // Null until the native window exists, so the stage has to be shown before a drag is
        // simulated.
        QWindow* target = m_window.windowHandle();
        // Qt leaves the button that caused a release out of the held buttons.
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        // The local point follows the window's current position: a press at global 150, 100 on a
        // window at 100, 50 lands at 50, 50.
        QMouseEvent event(type, QPointF(global - target->position()), QPointF(global),
                          Qt::LeftButton, held, Qt::NoModifier);
        m_stage->ApplicationEvents1Message(target, &event, true);
    }

    static bool hasBackdrop(const QString& page)
    {
        return page.contains(QStringLiteral("_bg.tmp")) || page.contains(QStringLiteral("flashbg"));
    }

    QTemporaryDir m_dir;
    QWidget m_window{nullptr, Qt::FramelessWindowHint};
    FakeDesktopAppearance m_appearance;
    FakeStageDesktop m_desktop;
    FakeCompositorWatch m_compositor;
    FakeStageView* m_view = nullptr;
    bool m_shown = true;
    // Declared last so that it is destroyed first, while the window and fakes it points to still
    // exist.
    std::unique_ptr<Stage> m_stage;
};

TEST_F(TranslucentStageTest, windowIsMadeWithAnAlphaChannelWhateverTheDesktop)
{
    // Before any native window exists: set later, it would stay opaque.
    EXPECT_TRUE(m_window.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(m_window.testAttribute(Qt::WA_WState_Created));
}

TEST_F(TranslucentStageTest, buildWithACompositorCopiesNothingAndLoadsAPageWithoutBackdrop)
{
    // A copy left by an earlier run in the other mode.
    QFile stale(m_stage->BackdropFile());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    m_compositor.set(true);
    showBuiltStage();
    // showBuiltStage() cleared the records after the build: look at it again.
    m_stage->rebuild(true);

    EXPECT_TRUE(m_stage->isTranslucent());
    EXPECT_EQ(m_desktop.desktopShown, 0);
    EXPECT_TRUE(m_desktop.waited.isEmpty());
    EXPECT_TRUE(m_desktop.grabs.isEmpty());
    // The stale file from above must be gone, not merely unused.
    EXPECT_FALSE(QFile::exists(m_stage->BackdropFile()));
    // Fatal, because front() on an empty list is undefined.
    ASSERT_EQ(m_view->pages.size(), 1);
    EXPECT_FALSE(hasBackdrop(m_view->pages.front()));
    EXPECT_TRUE(m_view->pages.front().contains(QStringLiteral("file:///m/a.swf")));
    EXPECT_TRUE(m_view->transparent);
    EXPECT_EQ(m_window.geometry(), QRect(100, 50, 160, 180));
    EXPECT_TRUE(m_window.isVisible());
    EXPECT_TRUE(m_stage->Timer3().isActive());
}

TEST_F(TranslucentStageTest, buildWithoutACompositorStandsOnTheCopy)
{
    // The compositor fake keeps its initial state, and the records are not cleared, so the counts
    // below include everything since construction.
    m_stage->setCorner({100, 50});
    m_stage->PlaceStage(StageRule::Dialog, TSwfInfo{});
    m_stage->BuildStage();
    EXPECT_FALSE(m_stage->isTranslucent());
    EXPECT_EQ(m_desktop.grabs.size(), 1);
    EXPECT_TRUE(QFile::exists(m_stage->BackdropFile()));
    ASSERT_EQ(m_view->pages.size(), 1);
    EXPECT_TRUE(hasBackdrop(m_view->pages.front()));
    EXPECT_FALSE(m_view->transparent); // an opaque page, as in a browser
}

TEST_F(TranslucentStageTest, desktopChangesCauseNoRebuildWhileTranslucentButCountAfter)
{
    m_compositor.set(true);
    showBuiltStage();
    m_stage->Timer3Timer(); // remembers the first values
    m_appearance.picture = QStringLiteral("picture-2");
    m_appearance.colour = QStringLiteral("1 2 3");
    m_stage->Timer3Timer();
    EXPECT_TRUE(m_view->pages.isEmpty());
    EXPECT_TRUE(m_desktop.waited.isEmpty());
    // The new value is remembered even though nothing was rebuilt, which is why it does not count
    // as a change later.
    EXPECT_EQ(m_stage->LastWallpaper(), QStringLiteral("picture-2"));
    EXPECT_FALSE(m_stage->Timer3().isActive()) << "notified: no tick until the next change";

    // Back on the copy, only changes made since count.
    m_compositor.set(false);
    // Drops what the switch itself recorded. The next tick still finds picture-2, already
    // remembered, and copies nothing; picture-3 then causes exactly one copy.
    clearRecords();
    m_stage->Timer3Timer();
    EXPECT_TRUE(m_desktop.grabs.isEmpty());
    m_appearance.picture = QStringLiteral("picture-3");
    m_stage->Timer3Timer();
    EXPECT_EQ(m_desktop.grabs.size(), 1);
}

TEST_F(TranslucentStageTest, dragWhileTranslucentOnlyMovesTheWindow)
{
    m_compositor.set(true);
    showBuiltStage();
    mouse(QEvent::MouseButtonPress, {150, 100});
    // Moves the pointer by 100, 10, which takes the corner from 100, 50 to 200, 60.
    mouse(QEvent::MouseMove, {250, 110});
    mouse(QEvent::MouseButtonRelease, {250, 110});
    // Lets queued work run, so that a late page load would show up in the checks below.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_window.pos(), QPoint(200, 60));
    // The new corner is the one stored at exit.
    EXPECT_EQ(m_stage->StageLeft(), 200);
    EXPECT_EQ(m_stage->StageTop(), 60);
    // Size is unchanged: 200 + 160 = 360, and 60 + 180 = 240 for the bottom.
    EXPECT_EQ(m_stage->StageRight(), 360);
    EXPECT_EQ(m_stage->StageBottom(), 240);
    EXPECT_TRUE(m_view->pages.isEmpty());
    EXPECT_TRUE(m_view->log.isEmpty());
    EXPECT_TRUE(m_window.isVisible());
}

// A compositing manager that starts or stops while lumet runs.
struct SwitchCase
{
    // Becomes the end of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    bool from;         // a compositor ran at the build
    bool shown;        // the character is shown
    bool translucent;  // the stage after the change
    int grabs;         // screen copies the change took
    int pagesAtOnce;   // pages loaded by the change itself
    bool visibleAfter; // the window after the change
};

class CompositorSwitch : public TranslucentStageTest,
                         public ::testing::WithParamInterface<SwitchCase>
{
};

TEST_P(CompositorSwitch, rebuildsInTheOtherModeAndKeepsTheCharacterAsItWas)
{
    const SwitchCase& c = GetParam();
    m_compositor.set(c.from);
    showBuiltStage();
    if (!c.shown) {
        // Set before HideStage(), so the callback already reports a hidden character.
        m_shown = false;
        m_stage->HideStage();
        ASSERT_FALSE(m_window.isVisible());
        clearRecords();
    }
    // The checks follow without processing events, so the stage has to react within this call.
    m_compositor.set(!c.from);
    EXPECT_EQ(m_stage->isTranslucent(), c.translucent);
    EXPECT_EQ(m_desktop.grabs.size(), c.grabs);
    EXPECT_EQ(m_view->pages.size(), c.pagesAtOnce);
    EXPECT_EQ(m_window.isVisible(), c.visibleAfter);
    if (!c.shown) {
        // The page of the new mode is loaded when the character is shown.
        m_shown = true;
        m_stage->ShowStage();
        // Hidden rows expect no page from the change, so this one comes from ShowStage().
        ASSERT_EQ(m_view->pages.size(), 1);
    }
    EXPECT_EQ(hasBackdrop(m_view->pages.back()), !c.translucent);
    EXPECT_EQ(m_view->transparent, c.translucent);
}

// Stopping takes a screen copy at once even while hidden, though the page waits: one grab, no
// pages. Starting takes none in either state.
INSTANTIATE_TEST_SUITE_P(
    Rows, CompositorSwitch,
    ::testing::Values(SwitchCase{"startsWhileShown", false, true, true, 0, 1, true},
                      SwitchCase{"stopsWhileShown", true, true, false, 1, 1, true},
                      SwitchCase{"startsWhileHidden", false, false, true, 0, 0, false},
                      SwitchCase{"stopsWhileHidden", true, false, false, 1, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TranslucentStageTest, changeBeforeTheFirstBuildWaitsForIt)
{
    m_compositor.set(true);
    EXPECT_FALSE(m_stage->isBuilt());
    EXPECT_EQ(m_view->pages.size(), 0);
    EXPECT_FALSE(m_window.isVisible());
    // The build goes by the state at that moment, so the earlier start leaves no trace.
    m_compositor.set(false);
    showBuiltStage();
    EXPECT_FALSE(m_stage->isTranslucent());
}

} // namespace
