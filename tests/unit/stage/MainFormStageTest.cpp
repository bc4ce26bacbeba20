// SPDX-License-Identifier: GPL-3.0-or-later
// The stage as the main window runs it: start-up's steps, and the handlers
// that reach the stage through the main window's state.
#include "support/MainFormFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

class MainFormStageTest : public MainFormFixture
{
protected:
    // Started with the library's default.swf (160 x 180) shown at 40, 30.
    std::unique_ptr<lumet::TMainForm> startShown()
    {
        writeFile(m_library + QStringLiteral("default.swf"), swfMovie(160, 180));
        writeSettingsOfThisFolder("\"Left\"=dword:00000028\r\n\"Top\"=dword:0000001e");
        return startForm();
    }

    static bool press(lumet::TMainForm& form, Qt::MouseButton button, QPoint global)
    {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(global - form.pos()), QPointF(global),
                          button, button, Qt::NoModifier);
        return form.ApplicationEvents1Message(form.windowHandle(), &event);
    }
};

TEST_F(MainFormStageTest, startUpBuildsTheShownCharactersStageAtTheStoredCorner)
{
    auto form = startShown();
    ASSERT_TRUE(form->ShowLumet);
    // Exactly one grab, of just the area the stage will cover.
    EXPECT_EQ(m_desktop.grabs, QList<QRect>{QRect(40, 30, 160, 180)});
    EXPECT_EQ(form->geometry(), QRect(40, 30, 160, 180));
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->stage().Timer3().isActive());
    ASSERT_TRUE(m_view);
    ASSERT_EQ(m_view->pages.size(), 1);
    EXPECT_TRUE(m_view->pages.front().contains(QUrl::fromLocalFile(form->LumetFile).toString()));
    EXPECT_EQ(m_view->base, QUrl::fromLocalFile(m_programDir + QStringLiteral("web/")));
}

TEST_F(MainFormStageTest, startUpPutsTheStageOnTheDesktopLayerBeforeItIsShown)
{
    auto form = startShown();
    ASSERT_EQ(m_desktop.desktopWindows.size(), 1);
    EXPECT_EQ(m_desktop.desktopWindows.front(), form->windowHandle());
    // The fake noted the window's visibility at the time of the call; by now the form is shown, so
    // asking it here would prove nothing.
    EXPECT_FALSE(m_desktop.desktopWindowsWhileVisible.front());
}

TEST_F(MainFormStageTest, failedStartUpBuildShowsNoStageAndShowLumetBuildsAgain)
{
    // A folder where the backdrop goes: it cannot be written.
    const QString backdrop = m_tempDir + QStringLiteral("_bg.tmp");
    ASSERT_TRUE(QDir().mkpath(backdrop));
    auto form = startShown();
    // At start-up the failure ends in one message and the form lives on, while the menu handler
    // below lets the exception out.
    EXPECT_EQ(m_messages.shown.size(), 1);
    EXPECT_FALSE(form->ShowLumet);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->MShowLumet->text(), QStringLiteral("Show Lumet"));
    EXPECT_TRUE(form->MShowLumet->isEnabled());

    // Still failing: reported, and nothing changes.
    EXPECT_ANY_THROW(form->MShowLumetClick());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->MShowLumet->text(), QStringLiteral("Show Lumet"));

    // Removes the obstacle, so the same click can now succeed without a restart.
    ASSERT_TRUE(QDir(backdrop).removeRecursively());
    form->MShowLumetClick();
    EXPECT_TRUE(form->ShowLumet);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->geometry(), QRect(40, 30, 160, 180));
    EXPECT_EQ(form->MShowLumet->text(), QStringLiteral("Hide Lumet"));
    // Shows that the backdrop was really written where the folder had been.
    EXPECT_TRUE(QFileInfo(backdrop).isFile());
}

TEST_F(MainFormStageTest, pageLoadedWhileTheCharacterIsHiddenIsPaused)
{
    auto form = startShown();
    m_view->complete(true);
    EXPECT_TRUE(m_view->log.filter(QStringLiteral("pause")).isEmpty()); // shown: it plays on

    form->MShowLumet->trigger(); // "Hide Lumet"
    ASSERT_FALSE(form->isVisible());
    // Hiding may have logged calls of its own; only those caused by the finished load are to be
    // compared.
    m_view->log.clear();
    m_view->complete(true);
    // The order matters: the player is paused before the page is frozen.
    EXPECT_EQ(m_view->log, (QStringList{QStringLiteral("pause"), QStringLiteral("freeze")}));
}

TEST_F(MainFormStageTest, dragStartsOnlyWhileTheCommandsAreEnabled)
{
    auto form = startShown();
    // The same press is sent twice with only this flag changed, so the flag alone decides whether
    // a drag begins.
    form->CommandsEnabled = false;
    press(*form, Qt::LeftButton, {60, 50});
    EXPECT_FALSE(form->stage().Dragging());
    form->CommandsEnabled = true;
    press(*form, Qt::LeftButton, {60, 50});
    EXPECT_TRUE(form->stage().Dragging());
}

TEST_F(MainFormStageTest, rightButtonOnTheStageOpensTheTrayMenuAtTheCursor)
{
    auto form = startShown();
    EXPECT_TRUE(press(*form, Qt::RightButton, {80, 90}));
    EXPECT_TRUE(form->PopupMenu1.isVisible());
    // The menu opens at the global position of the press, not at the one relative to the form.
    EXPECT_EQ(form->PopupMenu1.pos(), QPoint(80, 90));
    // Closes the popup so that it does not stay open while the form is destroyed.
    form->PopupMenu1.hide();
}

} // namespace
