// SPDX-License-Identifier: GPL-3.0-or-later
// The stage as the main window runs it, on fake desktops and a fake view.
#include "lumet/MainForm.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeDesktopAppearance.h"
#include "platform/fake/FakeLibraryLoader.h"
#include "platform/fake/FakeMessageBox.h"
#include "platform/fake/FakeProgramLauncher.h"
#include "platform/fake/FakeRegistryStorage.h"
#include "platform/fake/FakeStageDesktop.h"
#include "platform/fake/FakeStageView.h"
#include "platform/fake/FakeTempFolder.h"
#include "platform/fake/FakeWindowHints.h"
#include "shared/Errors.h"
#include "shared/Swfinf.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

class MainFormStageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_programDir = m_dir.filePath(QStringLiteral("app")) + QLatin1Char('/');
        m_tempDir = m_dir.filePath(QStringLiteral("tmp")) + QLatin1Char('/');
        ASSERT_TRUE(QDir().mkpath(m_programDir + QStringLiteral("Lumets")));
        ASSERT_TRUE(QDir().mkpath(m_tempDir));
        m_temp.dir = m_tempDir;
        m_appearance.picture = QStringLiteral("picture-1");
        m_appearance.colour = QStringLiteral("0 0 0");
    }

    std::unique_ptr<TMainForm> makeForm()
    {
        MainFormServices services;
        services.registry.storage = &m_storage;
        services.registry.desktop = &m_appearance;
        services.messages = &m_messages;
        services.launcher = &m_launcher;
        services.windowHints = &m_hints;
        services.tempFolder = &m_temp;
        services.libraries = &m_libraries;
        services.clock = &m_clock;
        services.programDir = m_programDir;
        services.stageDesktop = &m_desktop;
        services.makeStageView = [this](QWidget* parent) {
            auto view = std::make_unique<FakeStageView>(parent);
            m_view = view.get();
            return view;
        };
        auto form = std::make_unique<TMainForm>(services);
        form->ProgramDir = m_programDir;
        form->BackdropFile = m_tempDir + QStringLiteral("_bg.tmp");
        form->LumetFile = m_programDir + QStringLiteral("Lumets/my #1 \"lumet\".swf");
        return form;
    }

    // A form started up and showing a built stage at 100, 50, 160 x 180.
    std::unique_ptr<TMainForm> shownStage()
    {
        auto form = makeForm();
        form->FormCreate();
        form->ShowLumet = true;
        form->StageLeft = 100;
        form->StageTop = 50;
        form->StageRight = 260;
        form->StageBottom = 230;
        form->BuildStage();
        form->ShowStage();
        m_desktop.grabs.clear();
        m_desktop.waited.clear();
        m_view->log.clear();
        return form;
    }

    void mouse(TMainForm& form, QEvent::Type type, Qt::MouseButton button, QPoint global,
               QWindow* window = nullptr)
    {
        QWindow* target = window ? window : form.windowHandle();
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
        QMouseEvent event(type, QPointF(global - target->position()), QPointF(global), button, held,
                          Qt::NoModifier);
        // As the application's filter sees it, before the window does.
        m_lastFiltered = form.ApplicationEvents1Message(target, &event);
    }

    QTemporaryDir m_dir;
    QString m_programDir;
    QString m_tempDir;
    FakeRegistryStorage m_storage;
    FakeDesktopAppearance m_appearance;
    FakeMessageBox m_messages;
    FakeProgramLauncher m_launcher;
    FakeWindowHints m_hints;
    FakeTempFolder m_temp;
    FakeLibraryLoader m_libraries;
    FakeClock m_clock;
    FakeStageDesktop m_desktop;
    FakeStageView* m_view = nullptr;
    bool m_lastFiltered = false;
};

TEST_F(MainFormStageTest, buildCopiesTheDesktopUnderTheStageAndLoadsItsPage)
{
    auto form = makeForm();
    ASSERT_TRUE(m_view);
    EXPECT_EQ(m_view->widget()->parent(), form.get());
    form->StageLeft = 700;
    form->StageTop = 40;
    form->StageRight = 860;
    form->StageBottom = 220;
    form->BuildStage();

    // The desktop is uncovered, given time, then copied where the stage goes.
    EXPECT_EQ(m_desktop.desktopShown, 1);
    EXPECT_EQ(m_desktop.waited, QList<int>{500});
    EXPECT_EQ(m_desktop.grabs, QList<QRect>{QRect(700, 40, 160, 180)});
    const QImage backdrop(form->BackdropFile, "JPEG");
    ASSERT_EQ(backdrop.size(), QSize(160, 180));
    const QColor seen = backdrop.pixelColor(80, 90);
    EXPECT_NEAR(seen.red(), m_desktop.colour.red(), 2);
    EXPECT_NEAR(seen.blue(), m_desktop.colour.blue(), 2);

    EXPECT_EQ(form->geometry(), QRect(700, 40, 160, 180));
    EXPECT_EQ(m_view->widget()->geometry(), QRect(0, 0, 160, 180));
    ASSERT_EQ(m_view->pages.size(), 1);
    const QString& page = m_view->pages.front();
    EXPECT_TRUE(page.contains(QUrl::fromLocalFile(form->BackdropFile).toString()));
    EXPECT_TRUE(page.contains(QStringLiteral("Lumets/my%20%231%20%22lumet%22.swf")));
    EXPECT_TRUE(page.contains(QStringLiteral("width=\"160\" height=\"180\"")));
    EXPECT_EQ(m_view->base, QUrl::fromLocalFile(m_programDir + QStringLiteral("web/")));

    // The first build starts the watch; later builds leave it as it is.
    EXPECT_TRUE(form->StageBuilt());
    EXPECT_TRUE(form->Timer3.isActive());
    form->Timer3.stop();
    form->BuildStage();
    EXPECT_FALSE(form->Timer3.isActive());
    EXPECT_EQ(m_view->pages.size(), 2);
}

TEST_F(MainFormStageTest, stageOffTheScreenOrAnUnreadableScreenStillBuilds)
{
    auto form = makeForm();
    m_desktop.unreadable = true;
    form->StageLeft = -20;
    form->StageTop = 700;
    form->StageRight = 190;
    form->StageBottom = 910;
    form->BuildStage();
    const QImage backdrop(form->BackdropFile, "JPEG");
    ASSERT_EQ(backdrop.size(), QSize(210, 210));
    EXPECT_LT(qGray(backdrop.pixel(100, 100)), 5);
    EXPECT_EQ(m_view->pages.size(), 1);
}

TEST_F(MainFormStageTest, backdropThatCannotBeWrittenStopsTheBuild)
{
    auto form = makeForm();
    form->BackdropFile = m_tempDir + QStringLiteral("gone/_bg.tmp");
    form->StageRight = form->StageBottom = 100;
    EXPECT_THROW(form->BuildStage(), EFCreateError);
    EXPECT_TRUE(m_view->pages.isEmpty());
    EXPECT_FALSE(form->StageBuilt());
    EXPECT_FALSE(form->Timer3.isActive());
}

TEST_F(MainFormStageTest, startUpPutsTheStageOnTheDesktopLayerBeforeItIsShown)
{
    auto form = makeForm();
    form->FormCreate();
    ASSERT_EQ(m_desktop.desktopWindows.size(), 1);
    EXPECT_EQ(m_desktop.desktopWindows.front(), form->windowHandle());
    EXPECT_FALSE(m_desktop.desktopWindowsWhileVisible.front());
}

TEST_F(MainFormStageTest, placeSetsTheStageRectangleFromTheHeader)
{
    auto form = makeForm();
    m_desktop.screen = QSize(1280, 1024);
    TSwfInfo info;
    info.Status = TSwfInfo::StatusCompressed;
    info.Width = 550;
    info.Height = 400;
    form->StageLeft = form->StageTop = -1;
    form->PlaceStage(StageRule::Startup, info);
    EXPECT_EQ(QRect(QPoint(form->StageLeft, form->StageTop),
                    QPoint(form->StageRight - 1, form->StageBottom - 1)),
              QRect(1280 - 600, 50, 550, 400));
    info.Status = TSwfInfo::StatusBadRectangle;
    form->StageLeft = 1200;
    form->StageTop = 900;
    form->PlaceStage(StageRule::Menu, info);
    EXPECT_EQ(form->StageLeft, 1280 - 210);
    EXPECT_EQ(form->StageTop, 1024 - 210);
    EXPECT_EQ(form->StageRight, 1280);
    EXPECT_EQ(form->StageBottom, 1024);
}

// The backdrop watch, one tick at a time.
TEST_F(MainFormStageTest, watchRemembersTheFirstValuesAndRebuildsOnAChange)
{
    auto form = shownStage();
    form->Timer3Timer();
    EXPECT_EQ(form->LastWallpaper, QStringLiteral("picture-1"));
    EXPECT_EQ(form->LastBackground, QStringLiteral("0 0 0"));
    EXPECT_TRUE(m_desktop.grabs.isEmpty());
    EXPECT_TRUE(form->Timer3.isActive());

    form->Timer3Timer();
    EXPECT_TRUE(m_desktop.grabs.isEmpty()); // nothing changed

    m_appearance.picture = QStringLiteral("picture-2");
    form->Timer3Timer();
    // Hidden, a second to settle, the build (with its own half second).
    EXPECT_EQ(m_desktop.waited, (QList<int>{1000, 500}));
    EXPECT_EQ(m_desktop.grabs.size(), 1);
    EXPECT_EQ(form->LastWallpaper, QStringLiteral("picture-2"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->Timer3.isActive());

    m_appearance.colour = QStringLiteral("10 20 30");
    form->Timer3Timer();
    EXPECT_EQ(m_desktop.grabs.size(), 2);
}

TEST_F(MainFormStageTest, watchOnADesktopWithoutPictureOnlyRemembersTheFirstOne)
{
    m_appearance.picture = QString();
    auto form = shownStage();
    form->Timer3Timer();
    m_appearance.picture = QStringLiteral("first");
    form->Timer3Timer();
    EXPECT_EQ(form->LastWallpaper, QStringLiteral("first"));
    EXPECT_TRUE(m_desktop.grabs.isEmpty());
    m_appearance.picture = QStringLiteral("second");
    form->Timer3Timer();
    EXPECT_EQ(m_desktop.grabs.size(), 1);
}

TEST_F(MainFormStageTest, watchRebuildsAHiddenStageButLeavesItHidden)
{
    auto form = shownStage();
    form->Timer3Timer();
    form->ShowLumet = false;
    form->HideStage();
    ASSERT_FALSE(form->isVisible());
    m_appearance.picture = QStringLiteral("picture-2");
    form->Timer3Timer();
    EXPECT_EQ(m_desktop.grabs.size(), 1);
    EXPECT_FALSE(form->isVisible());
    // The new page, once loaded, costs nothing either.
    m_view->log.clear();
    m_view->complete(true);
    EXPECT_EQ(m_view->log, (QStringList{QStringLiteral("pause"), QStringLiteral("freeze")}));
}

TEST_F(MainFormStageTest, watchGoesOnAfterAFailedBuild)
{
    auto form = shownStage();
    form->Timer3Timer();
    form->BackdropFile = m_tempDir + QStringLiteral("gone/_bg.tmp");
    m_appearance.picture = QStringLiteral("picture-2");
    EXPECT_THROW(form->Timer3Timer(), EFCreateError);
    EXPECT_TRUE(form->Timer3.isActive());
    EXPECT_TRUE(form->isVisible()); // the previous page, where it was
}

TEST_F(MainFormStageTest, hidingPausesFirstThenHidesAndFreezes)
{
    auto form = shownStage();
    m_view->holdPauses = true;
    form->HideStage();
    EXPECT_EQ(m_view->log, QStringList{QStringLiteral("pause")});
    EXPECT_TRUE(form->isVisible()); // until the player has stopped
    m_view->held.front()();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(m_view->log, (QStringList{QStringLiteral("pause"), QStringLiteral("freeze")}));

    form->ShowStage();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(m_view->log.last(), QStringLiteral("resume"));
}

TEST_F(MainFormStageTest, showingAgainBeforeThePauseAnswersKeepsTheStageUp)
{
    auto form = shownStage();
    m_view->holdPauses = true;
    form->HideStage();
    form->ShowStage();
    m_view->held.front()(); // the late answer
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(m_view->log.contains(QStringLiteral("freeze")));
}

TEST_F(MainFormStageTest, documentCompleteRemovesTheBodyBorder)
{
    auto form = shownStage();
    m_view->complete(false);
    EXPECT_TRUE(m_view->scripts.isEmpty());
    m_view->complete(true);
    ASSERT_EQ(m_view->scripts.size(), 1);
    EXPECT_TRUE(m_view->scripts.front().contains(QStringLiteral("body.style.border='none'")));
    EXPECT_TRUE(m_view->log.isEmpty()); // shown: it plays on
}

// Dragging with the mouse, through the application-wide filter.
TEST_F(MainFormStageTest, dragThatMovesRebuildsOnceAtTheNewPlace)
{
    auto form = shownStage();
    mouse(*form, QEvent::MouseButtonPress, Qt::LeftButton, {150, 100});
    EXPECT_TRUE(form->Dragging);
    EXPECT_EQ(form->DragOffsetX, 50);
    EXPECT_EQ(form->DragOffsetY, 50);
    mouse(*form, QEvent::MouseMove, Qt::LeftButton, {200, 100});
    mouse(*form, QEvent::MouseMove, Qt::LeftButton, {250, 110});
    EXPECT_EQ(form->pos(), QPoint(200, 60)); // the old page moves along
    EXPECT_TRUE(m_desktop.grabs.isEmpty());
    mouse(*form, QEvent::MouseButtonRelease, Qt::LeftButton, {250, 110});
    EXPECT_FALSE(form->Dragging);
    EXPECT_EQ(form->StageLeft, 200);
    EXPECT_EQ(form->StageTop, 60);
    EXPECT_EQ(form->StageRight, 360);
    EXPECT_EQ(form->StageBottom, 240);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_desktop.grabs, QList<QRect>{QRect(200, 60, 160, 180)});
    EXPECT_TRUE(form->isVisible());
}

TEST_F(MainFormStageTest, clickWithoutMovementDoesNotRebuild)
{
    auto form = shownStage();
    mouse(*form, QEvent::MouseButtonPress, Qt::LeftButton, {150, 100});
    mouse(*form, QEvent::MouseButtonRelease, Qt::LeftButton, {150, 100});
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_desktop.grabs.isEmpty());
    EXPECT_EQ(form->StageLeft, 100);
}

TEST_F(MainFormStageTest, noDragWhileCommandsAreDisabledOrOutsideTheStage)
{
    auto form = shownStage();
    form->CommandsEnabled = false;
    mouse(*form, QEvent::MouseButtonPress, Qt::LeftButton, {150, 100});
    EXPECT_FALSE(form->Dragging);
    form->CommandsEnabled = true;

    // A press in another window of the program (the menu, a dialog).
    QWidget other;
    other.setGeometry(500, 500, 100, 100);
    other.show();
    mouse(*form, QEvent::MouseButtonPress, Qt::LeftButton, {520, 520}, other.windowHandle());
    EXPECT_FALSE(form->Dragging);
    // Its release moves nothing, whatever the stage's corner says.
    form->move(300, 300);
    mouse(*form, QEvent::MouseButtonRelease, Qt::LeftButton, {520, 520}, other.windowHandle());
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_desktop.grabs.isEmpty());
    EXPECT_EQ(form->StageLeft, 100);
}

TEST_F(MainFormStageTest, rightButtonOpensTheMenuAtTheCursorAndIsConsumed)
{
    auto form = shownStage();
    mouse(*form, QEvent::MouseButtonPress, Qt::RightButton, {180, 120});
    EXPECT_TRUE(m_lastFiltered);
    EXPECT_TRUE(form->PopupMenu1.isVisible());
    EXPECT_EQ(form->PopupMenu1.pos(), QPoint(180, 120));
    // A right press inside the open menu is the menu's own.
    mouse(*form, QEvent::MouseButtonPress, Qt::RightButton, {190, 130},
          form->PopupMenu1.windowHandle());
    EXPECT_FALSE(m_lastFiltered);
    form->PopupMenu1.hide();

    // In a dialog of the program too.
    QWidget dialog;
    dialog.setGeometry(400, 300, 200, 100);
    dialog.show();
    mouse(*form, QEvent::MouseButtonPress, Qt::RightButton, {450, 350}, dialog.windowHandle());
    EXPECT_TRUE(m_lastFiltered);
    EXPECT_TRUE(form->PopupMenu1.isVisible());
    form->PopupMenu1.hide();
}

} // namespace
