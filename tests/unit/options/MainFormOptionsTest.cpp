// SPDX-License-Identifier: GPL-3.0-or-later
// The tray menu's "Options ..." command: the dialog opened from the main
// window, and what the running program takes over after OK.
#include "OptionsControls.h"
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
#include "unit/tasks/FakeHintWindow.h"

#include <QDir>

namespace {

class MainFormOptionsTest : public MainFormFixture
{
protected:
    // The main window after start-up, with the options dialog, its password
    // dialog and the task wizard as the entry point joins them.
    // Without `ofThisFolder` the start is a first one.
    void start(const QByteArray& settings, bool ofThisFolder = true)
    {
        if (ofThisFolder)
            writeSettingsOfThisFolder(settings);
        else
            m_storage.content = settings;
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
        const OptionsControls ui(*dialog);
        OptionsControls(*dialog).PageControl1->setCurrentWidget(ui.TabSheet3);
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

// The settings file turned unreadable while lumet ran: OK stores nothing,
// yet the dialog closes with OK and the running program takes what it showed.
TEST_F(MainFormOptionsTest, okOnASettingsFileThatCannotBeReadStillHandsOverWhatWasShown)
{
    start("\"AlarmClock\"=dword:00000000\r\n\"ClockSound\"=dword:00000001\r\n");
    m_storage.failRead = true;
    runOptions([&](lumet::TOptionsForm* dialog) {
        const OptionsControls ui(*dialog);
        ui.PageControl1->setCurrentWidget(ui.TabSheet3);
        click(ui.CheckBoxCorrectTime);
        click(ui.RadioClockRing);
        ui.PageControl1->setCurrentWidget(ui.TabSheet4);
        click(ui.CheckBoxStartTask);
        click(ui.OkButton);
    });
    EXPECT_TRUE(form->AlarmClock);
    EXPECT_EQ(form->ClockSound, 2);
    EXPECT_TRUE(form->StartTask);
    EXPECT_TRUE(form->Timer1.isActive());
    m_storage.failRead = false;
    EXPECT_EQ(storedInteger(SettingsKeys::AlarmClock), 0) << "nothing was written";
}

TEST_F(MainFormOptionsTest, theFirstTaskWithTheTimerTickedStartsTheTaskTimer)
{
    start("\"StartTask\"=dword:00000000\r\n");
    EXPECT_EQ(form->MStartTimer->text(), QStringLiteral("Start Task Timer"));
    runOptions([&](lumet::TOptionsForm* dialog) {
        const OptionsControls ui(*dialog);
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
        const OptionsControls ui(*dialog);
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
        click(OptionsControls(*dialog).CancelButton);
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

// A whole run: start (`firstStart`: from a folder the settings do not name
// yet), options OK with a change on every page, exit.
class WholeRunTest : public MainFormOptionsTest
{
protected:
    QByteArray run(bool firstStart)
    {
        writeFile(m_programDir + QStringLiteral("ScreenSaver/first.swf"), swfMovie(20, 20));
        start(QByteArray(), !firstStart);
        runOptions([&](lumet::TOptionsForm* dialog) {
            const OptionsControls ui(*dialog);
            click(ui.RadioLumetPlayMode2);
            ui.PageControl1->setCurrentWidget(ui.TabSheet2);
            click(ui.RadioScreenPlayMode2);
            click(ui.RadioRestore2);
            ui.PageControl1->setCurrentWidget(ui.TabSheet3);
            click(ui.CheckBoxCorrectTime);
            click(ui.RadioClockMusic);
            ui.EditClickMusic->setText(QStringLiteral("/music/noon.mp3"));
            ui.PageControl1->setCurrentWidget(ui.TabSheet4);
            click(ui.CheckBoxStartTask);
            click(ui.OkButton);
        });
        form->FormDestroy();
        return m_storage.content;
    }

    // The file as lumet's key with `lines`, "<app>" standing for the
    // program folder.
    QByteArray file(QByteArray lines) const
    {
        lines.replace("<app>", m_programDir.toUtf8());
        return "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Lumet]\r\n" + lines + "\r\n";
    }
};

// The bytes are the file format both programs and older copies read: the
// order in which each writer adds its values must not drift with the code
// that writes them.
TEST_F(WholeRunTest, fromAFirstStartToTheExitWritesTheFileByteForByte)
{
    EXPECT_EQ(run(true).toStdString(), file("\"ApplicationDir\"=\"<app>\"\r\n"
                                            "\"ScreenSaverFile\"=\"<app>ScreenSaver/first.swf\"\r\n"
                                            "\"ScreenPlayMode\"=dword:00000002\r\n"
                                            "\"ScreenPassword\"=\"\"\r\n"
                                            "\"ScreenRestore\"=dword:00000002\r\n"
                                            "\"ScreenPlayCount\"=dword:00000002\r\n"
                                            "\"ScreenPlayTime\"=dword:00000002\r\n"
                                            "\"LumetPlayMode\"=dword:00000002\r\n"
                                            "\"AlarmClock\"=dword:00000001\r\n"
                                            "\"ClockSound\"=dword:00000003\r\n"
                                            "\"ClockDingIndex\"=dword:ffffffff\r\n"
                                            "\"ClockRingIndex\"=dword:ffffffff\r\n"
                                            "\"ClockMusicFile\"=\"/music/noon.mp3\"\r\n"
                                            "\"StartTask\"=dword:00000001\r\n"
                                            "\"ShowLumet\"=dword:00000000\r\n"
                                            "\"LumetFile\"=\"\"\r\n"
                                            "\"Left\"=dword:ffffffff\r\n"
                                            "\"Top\"=dword:ffffffff\r\n")
                                           .toStdString());
}

// Without the setup, options OK adds every value itself, in its own order,
// and the absent play counter shows as "Play one each time".
TEST_F(WholeRunTest, fromAnEmptyKeyToTheExitWritesTheFileByteForByte)
{
    EXPECT_EQ(run(false).toStdString(), file("\"ApplicationDir\"=\"<app>\"\r\n"
                                             "\"LumetPlayMode\"=dword:00000002\r\n"
                                             "\"ScreenSaverFile\"=\"\"\r\n"
                                             "\"ScreenPlayMode\"=dword:00000002\r\n"
                                             "\"ScreenRestore\"=dword:00000002\r\n"
                                             "\"ScreenPlayCount\"=dword:00000001\r\n"
                                             "\"ScreenPlayTime\"=dword:00000002\r\n"
                                             "\"AlarmClock\"=dword:00000001\r\n"
                                             "\"ClockSound\"=dword:00000003\r\n"
                                             "\"ClockDingIndex\"=dword:ffffffff\r\n"
                                             "\"ClockRingIndex\"=dword:ffffffff\r\n"
                                             "\"ClockMusicFile\"=\"/music/noon.mp3\"\r\n"
                                             "\"StartTask\"=dword:00000001\r\n"
                                             "\"ShowLumet\"=dword:00000000\r\n"
                                             "\"LumetFile\"=\"\"\r\n"
                                             "\"Left\"=dword:ffffffff\r\n"
                                             "\"Top\"=dword:ffffffff\r\n")
                                            .toStdString());
}

} // namespace
