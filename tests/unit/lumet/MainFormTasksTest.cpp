// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's task table: loaded at start-up, reloaded after the
// options dialog, freed at close, and the task timer's tick with its actions.
#include "lumet/MainForm.h"
#include "lumet/tasks/AutoTask.h"
#include "lumet/tasks/TaskLine.h"
#include "lumet/tasks/TaskScheduler.h"
#include "shared/SettingsKeys.h"
#include "shared/TextListFile.h"
#include "support/MainFormFixture.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

namespace {

// Drives the task table through a real form whose clock, shell, power and message services are the
// fixture's fakes. A test writes the task file, starts the form, sets the clock and calls the
// timer's handler directly, so no real minute has to pass, then reads what the fakes recorded.
// HintRecorder takes the place of the reminder window: it keeps each text and runs a callback
// where the modal wait would be, which lets a test look at the form during that step.
class HintRecorder final : public IHintWindow
{
public:
    void setHintText(const QString& text) override { texts.append(text); }
    bool isHintShown() const override { return false; }
    void showHintModal() override
    {
        if (onShow)
            onShow();
    }
    QStringList texts;
    std::function<void()> onShow;
};

class MainFormTasksTest : public MainFormFixture
{
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        // One second before nine, so the tasks the tests set for 9:00 are not yet due during
        // start-up.
        m_clock.current = QDateTime(QDate(2026, 3, 1), QTime(8, 59, 59));
    }

    // Settings with the task timer on (ApplicationDir set: no first start).
    std::unique_ptr<lumet::TMainForm> startForm(bool startTask = true)
    {
        writeSettingsOfThisFolder(startTask ? "\"StartTask\"=dword:00000001"
                                            : "\"StartTask\"=dword:00000000");
        auto form = makeForm();
        form->setHintForm(&m_hint);
        form->FormCreate();
        return form;
    }

    // The user's task file.
    QString tasksFile() const { return m_dataDir + QStringLiteral("Tasks.lit"); }

    void writeTasks(const QStringList& lines)
    {
        // Tests write their tasks before FormCreate has run, so the data folder may not exist yet.
        ASSERT_TRUE(QDir().mkpath(m_dataDir));
        SaveTextList(tasksFile(), lines);
    }

    HintRecorder m_hint;
};

TEST_F(MainFormTasksTest, startUpLoadsTheTaskFileAndRunsTheTimer)
{
    // The first field is the active flag, and the sixth and seventh are hour and minute. The
    // middle line has flag 0 and is dropped on loading, so three lines give a Count of 2.
    writeTasks({"1,3,Mail,1,,9,0,/usr/bin/mail,", "0,1,Off,1,,9,0,,", "1,2,Restart,1,,9,1,,"});
    auto form = startForm();
    ASSERT_TRUE(form->Tasks);
    EXPECT_EQ(form->Tasks->Count, 2);
    EXPECT_TRUE(form->Timer2.isActive());
    EXPECT_EQ(form->MStartTimer->text(), QStringLiteral("Stop Task Timer"));
    EXPECT_TRUE(m_messages.shown.isEmpty());

    m_clock.current = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
    form->Timer2Timer();
    EXPECT_EQ(m_shell.opened, QStringList{QStringLiteral("/usr/bin/mail")});
    EXPECT_TRUE(m_power.requests.isEmpty()); // the inactive turn-off stays off

    // The command switches the timer off without touching the table.
    form->MStartTimer->trigger();
    EXPECT_FALSE(form->Timer2.isActive());
    EXPECT_EQ(form->MStartTimer->text(), QStringLiteral("Start Task Timer"));
    // 9:01 is the minute of the Restart task. The handler is called by hand although the timer is
    // off, so the handler itself must respect the switch.
    m_clock.current = QDateTime(QDate(2026, 3, 1), QTime(9, 1));
    form->Timer2Timer();
    EXPECT_TRUE(m_power.requests.isEmpty());

    // Switched on again after its ticks were set to wait for a whole minute,
    // it ticks within a second first, so that the next minute is not missed.
    form->Timer2.setInterval(59000);
    form->MStartTimer->trigger();
    EXPECT_TRUE(form->Timer2.isActive());
    EXPECT_EQ(form->Timer2.interval(), 1000);
}

TEST_F(MainFormTasksTest, missingTaskFileIsAnEmptyTableWithoutMessage)
{
    auto form = startForm();
    ASSERT_TRUE(form->Tasks);
    EXPECT_EQ(form->Tasks->Count, 0);
    EXPECT_FALSE(form->Timer2.isActive());
    EXPECT_TRUE(m_messages.shown.isEmpty());
}

TEST_F(MainFormTasksTest, unreadableTaskFileIsReportedOnceAndLeavesTheTableEmpty)
{
    // A folder with the file's name makes opening fail whatever rights the test runs with.
    ASSERT_TRUE(QDir().mkpath(tasksFile()));
    auto form = startForm();
    ASSERT_EQ(m_messages.shown.size(), 1);
    EXPECT_EQ(m_messages.shown[0], QStringLiteral("Cannot open file ") + tasksFile());
    EXPECT_EQ(form->Tasks->Count, 0);
    EXPECT_TRUE(form->CommandsEnabled); // start-up went on to the end
}

TEST_F(MainFormTasksTest, reloadReadsTheNewFileAndTheMenuStateRestartsTheTimer)
{
    writeTasks({"1,4,Alarm,1,,9,0,_1,"});
    auto form = startForm();
    ASSERT_TRUE(form->Timer2.isActive());
    writeTasks({"1,4,A,1,,9,0,_1,", "1,4,B,1,,9,0,_2,", "1,4,C,1,,9,0,_3,"});
    form->ReloadTasks();
    // Reloading leaves the timer stopped even with three active tasks; starting it again is left
    // to UpdateMenuState.
    EXPECT_FALSE(form->Timer2.isActive());
    EXPECT_EQ(form->Tasks->Count, 3);
    EXPECT_EQ(form->Tasks->GetField(2, TaskField::Title), QStringLiteral("C"));
    form->UpdateMenuState();
    EXPECT_TRUE(form->Timer2.isActive());

    // The only task is inactive, so the table ends up empty and UpdateMenuState keeps the timer
    // off although StartTask is set.
    writeTasks({"0,4,A,1,,9,0,_1,"});
    form->ReloadTasks();
    form->UpdateMenuState();
    EXPECT_EQ(form->Tasks->Count, 0);
    EXPECT_FALSE(form->Timer2.isActive());
}

TEST_F(MainFormTasksTest, reminderIsAModalStepOfTheMainWindow)
{
    // A task takes one line of the file, so the line break in its text has to be escaped; the hint
    // window must receive it restored.
    writeTasks({JoinTaskFields(
        {"1", "5", "Hint", "1", "", "9", "0", EscapeTaskText(QStringLiteral("Tea\r\ntime")), ""})});
    auto form = startForm();
    // Starts as true so that the test also fails if the callback never runs.
    bool enabledWhileShown = true;
    m_hint.onShow = [&] {
        enabledWhileShown =
            form->CommandsEnabled || form->MExit->isEnabled() || form->MAbout->isEnabled();
    };
    m_clock.current = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
    form->Timer2Timer();
    EXPECT_EQ(m_hint.texts, QStringList{QStringLiteral("Tea\r\ntime")});
    EXPECT_FALSE(enabledWhileShown);
    EXPECT_TRUE(form->CommandsEnabled);
    EXPECT_TRUE(form->MExit->isEnabled());
}

TEST_F(MainFormTasksTest, refusedPowerRequestIsAMessageThatHoldsNoTaskBack)
{
    struct Row
    {
        const char* action;
        QString message;
    };
    const Row rows[] = {
        {"1", QStringLiteral("The computer could not be turned off: blocked by a backup.")},
        {"2", QStringLiteral("The computer could not be restarted: blocked by a backup.")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        m_messages.shown.clear();
        m_messages.captions.clear();
        m_shell.opened.clear();
        writeTasks({JoinTaskFields({"1", row.action, "Power", "1", "", "9", "0", "", ""}),
                    "1,3,Mail,1,,9,0,/usr/bin/mail,", "1,3,Late,1,,9,1,/usr/bin/late,"});
        auto form = startForm();
        m_power.refuseWith = QStringLiteral("blocked by a backup");
        bool commandsWhileShown = true;
        m_messages.onShow = [&](const QString&) {
            commandsWhileShown = form->MExit->isEnabled() || form->MAbout->isEnabled();
            // A tick of the next minute while the box is up runs its task.
            m_clock.current = QDateTime(QDate(2026, 3, 1), QTime(9, 1));
            form->Timer2Timer();
        };
        m_clock.current = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
        form->Timer2Timer();
        // The task after the refused one ran before any box came up.
        EXPECT_EQ(m_shell.opened, QStringList{QStringLiteral("/usr/bin/mail")});
        EXPECT_TRUE(m_messages.shown.isEmpty());

        QCoreApplication::processEvents();
        EXPECT_EQ(m_messages.shown, QStringList{row.message});
        EXPECT_EQ(m_messages.captions, QStringList{QStringLiteral("Lumet")});
        EXPECT_FALSE(commandsWhileShown);
        EXPECT_EQ(m_shell.opened,
                  (QStringList{QStringLiteral("/usr/bin/mail"), QStringLiteral("/usr/bin/late")}));
        EXPECT_TRUE(form->MExit->isEnabled());
        m_messages.onShow = nullptr;
        m_power.refuseWith.clear();
    }
}

TEST_F(MainFormTasksTest, refusalAfterTheWindowIsGoneShowsNothing)
{
    writeTasks({"1,1,Off,1,,9,0,,"});
    auto form = startForm();
    m_clock.current = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
    form->Timer2Timer();
    ASSERT_EQ(m_power.answers.size(), 1);
    form.reset();
    m_power.answers[0](QStringLiteral("the system did not answer"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_messages.shown.isEmpty());
}

TEST_F(MainFormTasksTest, closeFreesTheTableAndStopsTheTimer)
{
    writeTasks({"1,1,Off,1,,9,0,,"});
    auto form = startForm();
    form->requestClose();
    EXPECT_FALSE(form->Tasks);
    EXPECT_FALSE(form->Timer2.isActive());
    m_clock.current = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
    // The task would be due now, but the table is gone: neither a late tick nor a direct run by
    // index may do anything.
    form->Timer2Timer();
    form->RunTask(0);
    EXPECT_TRUE(m_power.requests.isEmpty());
}

} // namespace
