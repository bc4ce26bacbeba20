// SPDX-License-Identifier: GPL-3.0-or-later
// The tray menu's "Options ..." command: the dialog opened from the main
// window, and what the running program takes over after OK.
#include "OptionsSteps.h"
#include "lumet/options/OptionsForm.h"
#include "lumet/options/PasswordForm.h"
#include "lumet/tasks/AutoTask.h"
#include "platform/fake/FakeAutostart.h"
#include "platform/fake/FakeFolderBrowser.h"
#include "platform/fake/FakeMountTable.h"
#include "shared/TextListFile.h"
#include "support/MainFormFixture.h"
#include "support/ModalAnswer.h"
#include "ui_OptionsForm.h"
#include "unit/tasks/FakeHintWindow.h"

#include <QDir>

namespace {

class MainFormOptionsTest : public MainFormFixture
{
protected:
    // The main window after start-up, with the options dialog, its password
    // dialog and the task wizard as the entry point joins them.
    void start(const QByteArray& settings)
    {
        writeSettingsOfThisFolder(settings);
        lumet::MainFormServices s = services();
        s.registry.autostart = &m_autostart;
        form = std::make_unique<lumet::TMainForm>(s);
        form->FormCreate();

        lumet::OptionsFormServices options;
        options.registry = s.registry;
        options.messages = &m_messages;
        options.openDialog = &m_openDialog;
        options.folderBrowser = &m_folderBrowser;
        options.shell = &m_shell;
        options.mounts = &m_mounts;
        options.libraries = &m_libraries;
        options.programDir = form->ProgramDir;
        options.dataDir = form->DataDir;
        options.executablePath = form->ProgramDir + QStringLiteral("lumet");
        optionsForm = std::make_unique<lumet::TOptionsForm>(std::move(options), form.get());
        taskForm = std::make_unique<lumet::TTaskForm>(lumet::TaskFormServices{}, optionsForm.get());
        optionsForm->setTaskForm(taskForm.get());
        passwordForm = std::make_unique<lumet::TPasswordForm>(optionsForm.get());
        optionsForm->setPasswordForm(passwordForm.get());
        form->setOptionsForm(optionsForm.get());
    }

    void TearDown() override
    {
        // Children first: the dialogs belong to the options dialog, and it
        // to the main window.
        passwordForm.reset();
        taskForm.reset();
        optionsForm.reset();
        form.reset();
    }

    // Runs "Options ..." with `answer` acting on the dialog once it is up.
    void runOptions(const std::function<void(lumet::TOptionsForm*)>& answer)
    {
        ASSERT_TRUE(form->MOptions->isEnabled());
        whenModalShows<lumet::TOptionsForm>(answer);
        form->MOptions->trigger();
    }

    FakeAutostart m_autostart;
    FakeFolderBrowser m_folderBrowser;
    FakeMountTable m_mounts;
    std::unique_ptr<lumet::TMainForm> form;
    std::unique_ptr<lumet::TOptionsForm> optionsForm;
    std::unique_ptr<lumet::TTaskForm> taskForm;
    std::unique_ptr<lumet::TPasswordForm> passwordForm;
};

TEST_F(MainFormOptionsTest, okWithTheChimeSwitchedOnRunsTimer1AtOnce)
{
    start("\"AlarmClock\"=dword:00000000\r\n\"ClockSound\"=dword:00000003\r\n");
    EXPECT_FALSE(form->Timer1.isActive());
    bool commandsWereDisabled = false;
    runOptions([&](lumet::TOptionsForm* dialog) {
        commandsWereDisabled = !form->MOptions->isEnabled();
        for (QAction* item : commands(*form))
            commandsWereDisabled = commandsWereDisabled && !item->isEnabled();
        lumet::Ui::TOptionsForm& ui = dialog->ui();
        dialog->ui().PageControl1->setCurrentWidget(ui.TabSheet3);
        click(ui.CheckBoxCorrectTime);
        click(ui.OkButton);
    });
    EXPECT_TRUE(commandsWereDisabled) << "every command waits for the dialog";
    EXPECT_TRUE(form->AlarmClock);
    EXPECT_EQ(form->ClockSound, 3);
    EXPECT_TRUE(form->Timer1.isActive());
    EXPECT_EQ(storedInteger(SettingsKeys::AlarmClock), 1);
    EXPECT_TRUE(form->MOptions->isEnabled());
    for (QAction* item : commands(*form))
        EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();
}

TEST_F(MainFormOptionsTest, theFirstTaskWithTheTimerTickedStartsTheTaskTimer)
{
    start("\"StartTask\"=dword:00000000\r\n");
    EXPECT_EQ(form->MStartTimer->text(), QStringLiteral("Start Task Timer"));
    runOptions([&](lumet::TOptionsForm* dialog) {
        lumet::Ui::TOptionsForm& ui = dialog->ui();
        ui.PageControl1->setCurrentWidget(ui.TabSheet4);
        EXPECT_FALSE(ui.CheckBoxStartTask->isChecked());
        click(ui.CheckBoxStartTask);
        whenModalShows<lumet::TTaskForm>([](lumet::TTaskForm* wizard) {
            finishTurnOffTask(wizard, QStringLiteral("Night"), 23, 0);
        });
        click(ui.ButtonTaskAdd);
        click(ui.OkButton);
    });
    EXPECT_TRUE(form->StartTask);
    ASSERT_TRUE(form->Tasks);
    EXPECT_EQ(form->Tasks->Count, 1);
    EXPECT_EQ(form->MStartTimer->text(), QStringLiteral("Stop Task Timer"));
    EXPECT_TRUE(form->Timer2.isActive());
}

TEST_F(MainFormOptionsTest, cancelLeavesTheRunningProgramAsItWas)
{
    start("\"AlarmClock\"=dword:00000001\r\n\"StartTask\"=dword:00000000\r\n");
    form->MStartTimer->trigger(); // on for this run only
    ASSERT_TRUE(form->StartTask);
    const QByteArray settings = m_storage.content;
    runOptions([&](lumet::TOptionsForm* dialog) {
        lumet::Ui::TOptionsForm& ui = dialog->ui();
        EXPECT_TRUE(ui.CheckBoxStartTask->isChecked()) << "the running program's state";
        ui.PageControl1->setCurrentWidget(ui.TabSheet3);
        click(ui.CheckBoxCorrectTime);
        ui.PageControl1->setCurrentWidget(ui.TabSheet4);
        click(ui.CheckBoxStartTask);
        click(ui.CancelButton);
    });
    EXPECT_TRUE(form->AlarmClock);
    EXPECT_TRUE(form->Timer1.isActive());
    EXPECT_TRUE(form->StartTask);
    EXPECT_EQ(m_storage.content, settings);
}

TEST_F(MainFormOptionsTest, aReminderDueWhileOptionsIsUpLeavesEveryCommandDisabledUntilItCloses)
{
    ASSERT_TRUE(QDir().mkpath(m_dataDir));
    SaveTextList(m_dataDir + QStringLiteral("Tasks.lit"),
                 {QStringLiteral("1,5,Tea,1,,9,0,Tea time,")});
    m_clock.current = QDateTime(QDate(2026, 3, 1), QTime(8, 59, 59));
    start("\"StartTask\"=dword:00000001\r\n");
    FakeHintWindow hint;
    form->setHintForm(&hint);
    bool enabledUnderTheReminder = true;
    hint.onShow = [&] { enabledUnderTheReminder = form->CommandsEnabled; };
    bool enabledAfterTheReminder = true;
    QStringList enabledItems;
    runOptions([&](lumet::TOptionsForm* dialog) {
        m_clock.current = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
        form->Timer2Timer();
        enabledAfterTheReminder = form->CommandsEnabled;
        for (QAction* item : commands(*form))
            if (item->isEnabled())
                enabledItems.append(item->objectName());
        if (form->MOptions->isEnabled())
            enabledItems.append(QStringLiteral("MOptions"));
        click(dialog->ui().CancelButton);
    });
    ASSERT_EQ(hint.showings, 1) << "the reminder fell due with the dialog up";
    EXPECT_FALSE(enabledUnderTheReminder);
    EXPECT_FALSE(enabledAfterTheReminder) << "the options dialog is still up";
    EXPECT_TRUE(enabledItems.isEmpty()) << enabledItems.join(QLatin1Char(' ')).toStdString();
    // The outermost step has ended: everything is back.
    EXPECT_TRUE(form->CommandsEnabled);
    EXPECT_TRUE(form->MOptions->isEnabled());
    for (QAction* item : commands(*form))
        EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();
}

} // namespace
