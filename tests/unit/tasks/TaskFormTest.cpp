// SPDX-License-Identifier: GPL-3.0-or-later
// The task wizard driven as a user drives it: clicks on its buttons and
// choices, keys in its boxes, on the offscreen platform.
#include "lumet/tasks/TaskForm.h"
#include "lumet/tasks/TaskLine.h"
#include "platform/fake/FakeFileOpenDialog.h"
#include "support/CaseName.h"
#include "support/MusicFolderScope.h"
#include "ui_TaskForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QRadioButton>
#include <QShowEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// The tests put a line in TaskLine, show the wizard, click through its pages and read back the
// summary, the controls or the new TaskLine. Showing fills the pages from the line and starts at
// page 0; pages 1 to 3 hold title, cycle and time. From there the action decides the route: page 4
// for a program, 5 for an alarm, 6 and 7 for a hint, none for turning off or restarting, and page
// 8 sums up. Next on page 8 is Finish, which stores the line and accepts, while Cancel and the
// close box reject.
const QStringList kRings{QStringLiteral("Alarm bell"), QStringLiteral("Buzzer"),
                         QStringLiteral("Chirp")};

class TaskFormTest : public ::testing::Test
{
protected:
    std::unique_ptr<lumet::TTaskForm> makeForm(const QStringList& rings = kRings)
    {
        lumet::TaskFormServices services;
        services.openDialog = &dialog;
        services.ringNames = [rings] { return rings; };
        services.playRing = [this](int index) { played.append(index); };
        auto form = std::make_unique<lumet::TTaskForm>(std::move(services));
        return form;
    }

    // Opens the wizard on `line` (empty: a new task).
    std::unique_ptr<lumet::TTaskForm> open(const QString& line = {},
                                           const QStringList& rings = kRings)
    {
        auto form = makeForm(rings);
        form->TaskLine = line;
        form->show();
        return form;
    }

    static void click(QAbstractButton* button)
    {
        ASSERT_TRUE(button->isVisible() && button->isEnabled())
            << button->objectName().toStdString() << " cannot be clicked";
        // Check boxes and radio buttons take clicks on their mark and text
        // only, not on the rest of a row that the layout stretched them to.
        const bool hasMark =
            qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
        const QPoint at = hasMark ? QPoint(6, button->height() / 2) : button->rect().center();
        QTest::mouseClick(button, Qt::LeftButton, {}, at);
    }
    static void next(lumet::TTaskForm& form) { click(form.ui().ButtonNext); }
    // Chooses the kind of task, names it and goes on to its own page.
    static void toPageAfterTheTitle(lumet::TTaskForm& form, QAbstractButton* kind)
    {
        click(kind);
        next(form);
        type(form.ui().EditTitle, QStringLiteral("Task"));
        for (int i = 0; i < 3; ++i)
            next(form);
    }
    static void type(QWidget* box, const QString& text)
    {
        box->setFocus();
        QTest::keyClicks(box, text);
    }
    // Replaces a spin box's number the way a user does: select all, type.
    static void enter(QSpinBox* box, int value)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QString::number(value));
        QTest::keyClick(box, Qt::Key_Tab);
    }

    FakeFileOpenDialog dialog;
    // Ring numbers in the order they were asked for; no sound is made.
    QList<int> played;
};

TEST_F(TaskFormTest, newTurnOffTaskWalksItsPagesAndBackReturnsToTheTime)
{
    auto form = open();
    lumet::Ui::TTaskForm& ui = form->ui();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Task"));
    EXPECT_EQ(form->currentPage(), 0);
    EXPECT_TRUE(ui.RadioAction1->isChecked());
    EXPECT_FALSE(ui.ButtonBack->isVisible());
    EXPECT_TRUE(ui.ButtonNext->isEnabled());
    EXPECT_EQ(ui.ButtonNext->text(), QStringLiteral("Next >>"));

    next(*form);
    EXPECT_EQ(form->currentPage(), 1);
    EXPECT_TRUE(ui.ButtonBack->isVisible());
    EXPECT_FALSE(ui.ButtonNext->isEnabled()) << "no title yet";
    type(ui.EditTitle, QStringLiteral("Night, off"));
    EXPECT_TRUE(ui.ButtonNext->isEnabled());

    next(*form);
    EXPECT_EQ(form->currentPage(), 2);
    EXPECT_TRUE(ui.RadioCycle1->isChecked());
    EXPECT_FALSE(ui.ComboBoxWeek->isEnabled());
    EXPECT_EQ(ui.ComboBoxWeek->currentText(), QStringLiteral("Sunday"));
    EXPECT_FALSE(ui.UpDownDate->isEnabled());
    EXPECT_FALSE(ui.DateTimePicker1->isEnabled());

    next(*form);
    EXPECT_EQ(form->currentPage(), 3);
    enter(ui.UpDownHour, 23);
    enter(ui.UpDownMinute, 30);

    next(*form);
    EXPECT_EQ(form->currentPage(), 8);
    EXPECT_EQ(ui.ButtonNext->text(), QStringLiteral("Finish"));
    click(ui.ButtonBack);
    EXPECT_EQ(form->currentPage(), 3);
    EXPECT_EQ(ui.ButtonNext->text(), QStringLiteral("Next >>"));
    next(*form);
    EXPECT_EQ(form->BuildSummary(),
              QStringLiteral("Title: Night, off\r\nTask: Turn off computer\r\n"
                             "Cycle: Every day\r\nTime: 23 Hours 30 Minutes\r\n"));
    EXPECT_EQ(ui.MemoFinish->toPlainText(),
              QStringLiteral("Title: Night, off\nTask: Turn off computer\n"
                             "Cycle: Every day\nTime: 23 Hours 30 Minutes\n"));

    next(*form); // Finish
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(form->TaskLine, QStringLiteral("1,1,Night\\, off,1,,23,30,,"));
}

// What a keyboard user meets: the page's box to type in has the focus, Tab
// leaves the reminder text, and the window system showing the wizard again
// (restored after being minimised) is no new opening.
TEST_F(TaskFormTest, theKeyboardReachesEachPagesBoxAndARestoreKeepsThePageAndInput)
{
    auto form = open();
    lumet::Ui::TTaskForm& ui = form->ui();
    click(ui.RadioAction5); // hint: the path through the text page
    next(*form);
    ASSERT_EQ(form->currentPage(), 1);
    EXPECT_EQ(form->focusWidget(), ui.EditTitle) << "the title box waits for typing";
    QTest::keyClicks(form->focusWidget(), QStringLiteral("Tea"));
    EXPECT_EQ(ui.EditTitle->text(), QStringLiteral("Tea"));

    // Shown again by the window system, as after a minimise and a restore.
    QShowEvent shownAgain;
    QApplication::sendEvent(form.get(), &shownAgain);
    EXPECT_EQ(form->currentPage(), 1) << "the wizard went back to its first page";
    EXPECT_EQ(ui.EditTitle->text(), QStringLiteral("Tea")) << "the input was lost";
    EXPECT_TRUE(ui.RadioAction5->isChecked());

    next(*form);
    next(*form);
    next(*form);
    ASSERT_EQ(form->currentPage(), 6);
    EXPECT_EQ(form->focusWidget(), ui.MemoHint);
    QTest::keyClicks(ui.MemoHint, QStringLiteral("Brew"));
    QTest::keyClick(ui.MemoHint, Qt::Key_Tab);
    EXPECT_EQ(ui.MemoHint->toPlainText(), QStringLiteral("Brew")) << "Tab went into the text";
    EXPECT_NE(form->focusWidget(), ui.MemoHint) << "Tab does not leave the text";

    // A new opening still starts afresh.
    form->hide();
    form->TaskLine.clear();
    form->show();
    EXPECT_EQ(form->currentPage(), 0);
    EXPECT_TRUE(ui.EditTitle->text().isEmpty());
}

TEST_F(TaskFormTest, hintTaskWithAMusicSound)
{
    auto form = open();
    lumet::Ui::TTaskForm& ui = form->ui();
    click(ui.RadioAction5);
    next(*form);
    type(ui.EditTitle, QStringLiteral("Stretch"));
    next(*form);
    click(ui.RadioCycle2);
    EXPECT_TRUE(ui.ComboBoxWeek->isEnabled());
    EXPECT_FALSE(ui.UpDownDate->isEnabled());
    ui.ComboBoxWeek->setFocus();
    QTest::keyClick(ui.ComboBoxWeek, Qt::Key_Down); // Monday
    next(*form);
    enter(ui.UpDownHour, 9);
    enter(ui.UpDownMinute, 5);
    next(*form);
    EXPECT_EQ(form->currentPage(), 6);
    EXPECT_FALSE(ui.ButtonNext->isEnabled()) << "no hint text yet";
    type(ui.MemoHint, QStringLiteral("Stand up,"));
    QTest::keyClick(ui.MemoHint, Qt::Key_Return);
    QTest::keyClicks(ui.MemoHint, QStringLiteral("C:\\stretch"));
    EXPECT_TRUE(ui.ButtonNext->isEnabled());

    next(*form);
    EXPECT_EQ(form->currentPage(), 7);
    EXPECT_FALSE(ui.CheckBoxHintSound->isChecked());
    EXPECT_FALSE(ui.RadioHintMusic->isEnabled());
    EXPECT_TRUE(ui.ButtonNext->isEnabled());
    click(ui.CheckBoxHintSound);
    EXPECT_TRUE(ui.ComboBoxHintRing->isEnabled());
    click(ui.RadioHintMusic);
    EXPECT_FALSE(ui.ComboBoxHintRing->isEnabled());
    EXPECT_FALSE(ui.ButtonNext->isEnabled()) << "music chosen, but no file";

    dialog.answer.clear(); // cancelled: nothing changes
    click(ui.ButtonOpenHintMusic);
    EXPECT_FALSE(ui.ButtonNext->isEnabled());
    dialog.answer = QStringLiteral("/music/Wake, up.mp3");
    click(ui.ButtonOpenHintMusic);
    EXPECT_EQ(dialog.filters,
              QStringList(2, QStringLiteral("MP3 and WAV Files(*.mp3;*.wav)|*.mp3;*.wav")));
    EXPECT_TRUE(ui.ButtonNext->isEnabled());

    next(*form);
    EXPECT_EQ(form->BuildSummary(), QStringLiteral("Title: Stretch\r\nTask: Hint\r\n"
                                                   "Cycle: Every week, Monday\r\n"
                                                   "Time: 9 Hours 5 Minutes\r\nHint: ...\r\n"
                                                   "Hint Sound: /music/Wake, up.mp3\r\n"));
    next(*form);
    EXPECT_EQ(form->TaskLine, QStringLiteral("1,5,Stretch,2,1,9,5,Stand up\\,\\r\\nC:\\\\stretch,"
                                             "/music/Wake\\, up.mp3"));

    // The same task opened again shows what was chosen.
    form->TaskLine = form->TaskLine;
    form->show();
    EXPECT_TRUE(ui.RadioAction5->isChecked());
    EXPECT_EQ(ui.MemoHint->toPlainText(), QStringLiteral("Stand up,\nC:\\stretch"));
    EXPECT_TRUE(ui.CheckBoxHintSound->isChecked());
    EXPECT_TRUE(ui.RadioHintMusic->isChecked());
    EXPECT_EQ(ui.ComboBoxWeek->currentText(), QStringLiteral("Monday"));
}

// `line` serves twice, as the task that is opened and as what Finish must return.
struct SummaryCase
{
    const char* what;
    QString line;
    QStringList lines; // after Title and Task
};

void PrintTo(const SummaryCase& c, std::ostream* os)
{
    *os << c.what;
}

class TaskSummary : public TaskFormTest, public ::testing::WithParamInterface<SummaryCase>
{
};

// Opened on a line, walked to the end unchanged: the summary has the lines of
// the task, and Finish gives back the very same line.
TEST_P(TaskSummary, sumsUpAndGivesBackTheSameLine)
{
    auto form = open(GetParam().line);
    // The longest route, that of a hint, takes six clicks from page 0 to 8. The guard stops the
    // loop after ten if Next gets stuck on a page.
    int guard = 0;
    while (form->currentPage() != 8 && guard++ < 10)
        next(*form);
    ASSERT_EQ(form->currentPage(), 8);
    QStringList lines = form->BuildSummary().split(QStringLiteral("\r\n"));
    // Splitting at a final CR LF leaves one empty piece at the end; taking it off also proves that
    // the ending is there.
    ASSERT_EQ(lines.takeLast(), QString()); // every line ends in CR LF
    EXPECT_EQ(lines.mid(2), GetParam().lines);
    next(*form);
    EXPECT_EQ(form->TaskLine, GetParam().line);
}

// The line and the expected summary both get this date through ShortDateText, so the case holds
// however that writes a date.
const QDate kAssigned(2031, 12, 24);

// An underscore and a number mean a ring from the list, counted from 0, so _2 is "Chirp" and _1 is
// "Buzzer"; other text is a file path. The cycle day is a weekday for cycle 2 (6 is Saturday), a
// day of the month for cycle 3 and a date for cycle 4. The inactive alarm must stay inactive.
INSTANTIATE_TEST_SUITE_P(
    Tasks, TaskSummary,
    ::testing::Values(
        SummaryCase{
            "dailyAt0705", "1,2,Reboot,1,,7,5,,", {"Cycle: Every day", "Time: 7 Hours 5 Minutes"}},
        SummaryCase{"monthlyProgram",
                    "1,3,Backup\\, weekly,3,31,23,59,/opt/my tools/back\\\\up.sh,",
                    {"Cycle: Every month, 31", "Time: 23 Hours 59 Minutes",
                     "Program: /opt/my tools/back\\up.sh"}},
        SummaryCase{"alarmRing",
                    "0,4,Wake,2,6,6,0,_2,",
                    {"Cycle: Every week, Saturday", "Time: 6 Hours 0 Minutes", "Ring: Chirp"}},
        SummaryCase{"alarmMusic",
                    "1,4,Wake,1,,6,0,/m/a\\,b.wav,",
                    {"Cycle: Every day", "Time: 6 Hours 0 Minutes", "Ring: /m/a,b.wav"}},
        SummaryCase{"assignedHintRing",
                    "1,5,Gifts,4," + ShortDateText(kAssigned) + ",18,0,Wrap\\r\\nthem,_1",
                    {"Cycle: Assigned time, " + ShortDateText(kAssigned),
                     "Time: 18 Hours 0 Minutes", "Hint: ...", "Hint Sound: Buzzer"}},
        SummaryCase{"hintWithoutSound",
                    "1,5,Tea,1,,16,0,Tea,",
                    {"Cycle: Every day", "Time: 16 Hours 0 Minutes", "Hint: ...",
                     "Hint Sound: (Disabled hint sound)"}}),
    caseName<SummaryCase>);

TEST_F(TaskFormTest, alarmPageNeedsAFileOnlyForMusic)
{
    auto form = open();
    lumet::Ui::TTaskForm& ui = form->ui();
    click(ui.RadioAction4);
    next(*form);
    type(ui.EditTitle, QStringLiteral("Wake"));
    next(*form);
    next(*form);
    next(*form);
    EXPECT_EQ(form->currentPage(), 5);
    EXPECT_TRUE(ui.RadioClockRing->isChecked());
    EXPECT_TRUE(ui.ButtonNext->isEnabled());
    click(ui.ButtonPlayRing);
    EXPECT_EQ(played, QList<int>{0});
    click(ui.RadioClockMusic);
    EXPECT_FALSE(ui.ButtonNext->isEnabled());
    EXPECT_FALSE(ui.ButtonPlayRing->isEnabled());
    click(ui.RadioClockRing);
    EXPECT_TRUE(ui.ButtonNext->isEnabled());
}

TEST_F(TaskFormTest, programPageNeedsAFile)
{
    auto form = open();
    lumet::Ui::TTaskForm& ui = form->ui();
    click(ui.RadioAction3);
    next(*form);
    type(ui.EditTitle, QStringLiteral("Mail"));
    next(*form);
    next(*form);
    next(*form);
    EXPECT_EQ(form->currentPage(), 4);
    EXPECT_FALSE(ui.ButtonNext->isEnabled());
    dialog.answer = QStringLiteral("/usr/bin/mail");
    click(ui.ButtonSelectFile);
    EXPECT_EQ(dialog.filters, QStringList{QStringLiteral("any files(*.*)|*.*")});
    EXPECT_EQ(ui.EditFile->text(), QStringLiteral("/usr/bin/mail"));
    EXPECT_TRUE(ui.ButtonNext->isEnabled());
    next(*form);
    EXPECT_EQ(form->currentPage(), 8);
    click(ui.ButtonBack);
    EXPECT_EQ(form->currentPage(), 4);
}

// The one file dialog of the wizard opens in the folder of the file chosen
// last for the same kind of task, never in the program's working folder:
// at first in the home folder for a program, in the music folder for a
// sound (the home folder when that is missing).
TEST_F(TaskFormTest, fileDialogsOpenWhereTheLastFileLayElseInTheMusicOrHomeFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const MusicFolderScope music(root.filePath(QStringLiteral("Tunes")));
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("bin"))));
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("sounds"))));

    auto form = open();
    lumet::Ui::TTaskForm& ui = form->ui();
    toPageAfterTheTitle(*form, ui.RadioAction3);
    ASSERT_EQ(form->currentPage(), 4);
    dialog.answer = root.filePath(QStringLiteral("bin/tool"));
    click(ui.ButtonSelectFile);
    click(ui.ButtonSelectFile);
    EXPECT_EQ(dialog.folders,
              QStringList({QDir::homePath(), root.filePath(QStringLiteral("bin"))}));

    // A new alarm task: its sound starts in the music folder, then where
    // the sound chosen last lies, even after the field was cleared.
    dialog.folders.clear();
    form = open();
    lumet::Ui::TTaskForm& alarm = form->ui();
    toPageAfterTheTitle(*form, alarm.RadioAction4);
    ASSERT_EQ(form->currentPage(), 5);
    click(alarm.RadioClockMusic);
    dialog.answer = root.filePath(QStringLiteral("sounds/bell.mp3"));
    click(alarm.ButtonOpenMusic);
    alarm.EditMusic->clear();
    dialog.answer.clear();
    click(alarm.ButtonOpenMusic);
    EXPECT_EQ(dialog.folders, QStringList({root.filePath(QStringLiteral("Tunes")),
                                           root.filePath(QStringLiteral("sounds"))}));
}

TEST_F(TaskFormTest, soundDialogOpensAtHomeWithoutAMusicFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const MusicFolderScope music(root.filePath(QStringLiteral("gone")), false);
    auto form = open();
    lumet::Ui::TTaskForm& ui = form->ui();
    toPageAfterTheTitle(*form, ui.RadioAction4);
    ASSERT_EQ(form->currentPage(), 5);
    click(ui.RadioClockMusic);
    click(ui.ButtonOpenMusic);
    EXPECT_EQ(dialog.folders, QStringList{QDir::homePath()});
}

class TaskCancel : public TaskFormTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(TaskCancel, cancelOnAnyPageGivesNoLine)
{
    const int page = GetParam();
    auto form = open(QStringLiteral("1,5,Tea,1,,16,0,Tea,_0"));
    // Ends only for pages that a hint task passes, so the page given must be on that route.
    while (form->currentPage() != page)
        next(*form);
    click(form->ui().ButtonCancel);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Rejected);
    // On the last page the line is built, but the result says Cancel.
    EXPECT_EQ(form->TaskLine, page == 8 ? QStringLiteral("1,5,Tea,1,,16,0,Tea,_0") : QString());
}

// Pages 4 and 5 are left out because they belong to programs and alarms.
INSTANTIATE_TEST_SUITE_P(Pages, TaskCancel, ::testing::Values(0, 1, 2, 3, 6, 7, 8),
                         [](const auto& info) { return "page" + std::to_string(info.param); });

TEST_F(TaskFormTest, runModallyFinishIsOkAndTheCloseBoxIsCancel)
{
    auto form = makeForm();
    form->TaskLine = QStringLiteral("1,1,Off,1,,22,0,,");
    // exec blocks, so the clicks are queued first and run inside its event loop, when the dialog
    // is already up.
    QTimer::singleShot(0, form.get(), [&] {
        // Four clicks go through pages 1, 2, 3 and 8, and the fifth is Finish.
        for (int i = 0; i < 5; ++i)
            next(*form);
    });
    EXPECT_EQ(form->exec(), QDialog::Accepted);
    EXPECT_EQ(form->TaskLine, QStringLiteral("1,1,Off,1,,22,0,,"));

    // The same form runs again, starting from the line that Finish left. Closing it on the first
    // page must clear that line, so no old task is taken for a new one.
    QTimer::singleShot(0, form.get(), [&] { form->close(); });
    EXPECT_EQ(form->exec(), QDialog::Rejected);
    EXPECT_EQ(form->TaskLine, QString());
}

TEST_F(TaskFormTest, openingFillsEveryPageAndEnablesOnlyTheChosenControls)
{
    auto form = open(QStringLiteral("1,2,Sat,2,6,6,0,,"));
    lumet::Ui::TTaskForm& ui = form->ui();
    EXPECT_TRUE(ui.RadioAction2->isChecked());
    EXPECT_TRUE(ui.RadioCycle2->isChecked());
    EXPECT_EQ(ui.ComboBoxWeek->currentText(), QStringLiteral("Saturday"));
    EXPECT_TRUE(ui.ComboBoxWeek->isEnabled());
    EXPECT_FALSE(ui.DateTimePicker1->isEnabled());
    EXPECT_TRUE(ui.CheckBoxActivedTask->isChecked());

    // Opening a daily task after it puts the weekday back to Sunday, disabled.
    click(ui.ButtonCancel);
    form->TaskLine = QStringLiteral("0,1,Off,1,,6,0,,");
    form->show();
    EXPECT_EQ(ui.ComboBoxWeek->currentText(), QStringLiteral("Sunday"));
    EXPECT_FALSE(ui.ComboBoxWeek->isEnabled());
    EXPECT_FALSE(ui.CheckBoxActivedTask->isChecked());
    EXPECT_EQ(form->currentPage(), 0);
}

// Pairs a damaged line with the well-formed one that an unchanged walk to Finish must produce.
struct OddCase
{
    const char* what;
    QString line;
    QString builtBack;
};

void PrintTo(const OddCase& c, std::ostream* os)
{
    *os << c.what;
}

class TaskOddLine : public TaskFormTest, public ::testing::WithParamInterface<OddCase>
{
};

// Lines the wizard never writes still open, and come back as lines it would.
TEST_P(TaskOddLine, opensAndBuildsAWellFormedLine)
{
    auto form = open(GetParam().line);
    // Bounded as in the summary test, since a page that a bad value left incomplete would keep
    // Next disabled.
    int guard = 0;
    while (form->currentPage() != 8 && guard++ < 10)
        next(*form);
    ASSERT_EQ(form->currentPage(), 8);
    next(*form);
    EXPECT_EQ(form->TaskLine, GetParam().builtBack);
}

// An unreadable date becomes today. Rings 7 and x fall back to 0, as the list ends at 2. Action 9
// is taken for a hint, with "Hi" as its text. Hour 25 and minute 75 are cut to 23 and 59, and
// letters count as 0.
INSTANTIATE_TEST_SUITE_P(
    Lines, TaskOddLine,
    ::testing::Values(OddCase{"assignedDateNoLongerReadable", "1,1,Off,4,31.12.2031 (old),8,0,,",
                              "1,1,Off,4," + ShortDateText(QDate::currentDate()) + ",8,0,,"},
                      OddCase{"ringBeyondTheList", "1,4,Wake,1,,6,0,_7,", "1,4,Wake,1,,6,0,_0,"},
                      OddCase{"ringNotANumber", "1,4,Wake,1,,6,0,_x,", "1,4,Wake,1,,6,0,_0,"},
                      OddCase{"actionNine", "1,9,Odd,1,,6,0,Hi,", "1,5,Odd,1,,6,0,Hi,"},
                      OddCase{"hourOutOfRange", "1,1,Off,1,,25,75,,", "1,1,Off,1,,23,59,,"},
                      OddCase{"lettersInNumbers", "1,1,Off,1,,ab,cd,,", "1,1,Off,1,,0,0,,"}),
    caseName<OddCase>);

TEST_F(TaskFormTest, emptyRingListStoresMinusOneAndNamesNoRing)
{
    auto form = open(QString(), {});
    lumet::Ui::TTaskForm& ui = form->ui();
    click(ui.RadioAction4);
    next(*form);
    type(ui.EditTitle, QStringLiteral("Wake"));
    for (int i = 0; i < 4; ++i)
        next(*form);
    EXPECT_TRUE(form->BuildSummary().endsWith(QStringLiteral("Ring: \r\n")));
    next(*form);
    EXPECT_EQ(form->TaskLine, QStringLiteral("1,4,Wake,1,,0,0,_-1,"));
}

} // namespace
