// SPDX-License-Identifier: GPL-3.0-or-later
// The "Timer" page: the task rows, and adding, changing, deleting and
// switching tasks through the task wizard, saved to "Tasks.lit" by OK.
#include "OptionsFixture.h"
#include "support/CaseName.h"
#include "support/ModalAnswer.h"

#include <QLineEdit>
#include <QTreeWidget>

namespace {

class TaskPageTest : public OptionsFixture
{
protected:
    std::unique_ptr<lumet::TOptionsForm> openWith(const QByteArray& tasks)
    {
        writeFile(taskFilePath(), tasks);
        auto form = open();
        showPage(*form, OptionsControls(*form).TabSheet4);
        return form;
    }

    static QStringList cells(lumet::TOptionsForm& form, int row)
    {
        QStringList texts;
        const QTreeWidgetItem* item = OptionsControls(form).ListViewTask->topLevelItem(row);
        if (!item)
            return {QStringLiteral("<no row>")};
        for (int column = 0; column < 5; ++column)
            texts.append(item->text(column));
        return texts;
    }

    static void select(lumet::TOptionsForm& form, int row)
    {
        QTreeWidget* view = OptionsControls(form).ListViewTask;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualItemRect(view->topLevelItem(row)).center());
    }
};

// A task line and the row the page shows for it when filled.
struct RowCase
{
    const char* what;
    // The line comes without its CRLF, which the test adds.
    const char* line;
    // The image is the action number of an active task and 0 for an inactive one, so "0,2,Later"
    // expects 0 and not 2.
    int image;
    const char* title;
    const char* cycle;
    const char* time;
    const char* action;
};

class TaskRowTest : public TaskPageTest, public ::testing::WithParamInterface<RowCase>
{
};

TEST_P(TaskRowTest, theRowShowsTheLinesFields)
{
    const RowCase& c = GetParam();
    auto form = openWith(QByteArray(c.line) + "\r\n");
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(cells(*form, 0),
              (QStringList{QString(), QString::fromUtf8(c.title), QString::fromUtf8(c.cycle),
                           QString::fromUtf8(c.time), QString::fromUtf8(c.action)}));
    EXPECT_EQ(form->rowImage(0), c.image);
    EXPECT_EQ(OptionsControls(*form).ListViewTask->selectedItems().size(), 0);
}

// In "1,2,Boot,1,,7,5,," action 2 reads "Restart", cycle 1 reads "Every day", and 7 and 5 are
// padded to "07:05". The fifth field depends on the cycle: a weekday number for 2, a day of the
// month for 3, a date for 4. Values out of range raise no message: weekday 7 leaves "Every week,"
// with nothing after the comma, cycle 8 leaves an empty cell, and action 9 reads "Hint" as 5 does.
INSTANTIATE_TEST_SUITE_P(
    OptionsForm, TaskRowTest,
    ::testing::Values(
        RowCase{"turn off daily", "1,1,Night\\, off,1,,23,30,,", 1, "Night, off", "Every day",
                "23:30", "Turn off"},
        RowCase{"short hour and minute", "1,2,Boot,1,,7,5,,", 2, "Boot", "Every day", "07:05",
                "Restart"},
        RowCase{"weekly on Monday", "1,3,Mail,2,1,12,30,/usr/bin/mail,", 3, "Mail",
                "Every week,Monday", "12:30", "Run program"},
        RowCase{"weekly day 7 names no day", "1,4,Wake,2,7,6,0,_1,", 4, "Wake", "Every week,",
                "06:00", "Alarm clock"},
        RowCase{"monthly", "1,5,Rent,3,15,9,00,Pay,", 5, "Rent", "Every month,15", "09:00", "Hint"},
        RowCase{"assigned time", "1,5,Trip,4,12/24/26,8,15,Go,", 5, "Trip",
                "Assigned time,12/24/26", "08:15", "Hint"},
        RowCase{"inactive task has image 0", "0,2,Later,1,,1,2,,", 0, "Later", "Every day", "01:02",
                "Restart"},
        RowCase{"unknown cycle is empty", "1,9,Odd,8,,10,11,,", 9, "Odd", "", "10:11", "Hint"}),
    caseName<RowCase>);

// Titles and cycles longer than their columns are cut; the columns keep
// their widths and each cell's tip holds its full text, also after the task
// was changed.
TEST_F(TaskPageTest, eachCellsTipHoldsItsFullTextAndTheColumnsKeepTheirWidths)
{
    auto form = openWith("1,3,Run my script and tidy the downloads,2,1,12,30,/usr/bin/tidy,\r\n");
    QTreeWidget* view = OptionsControls(*form).ListViewTask;
    const auto tips = [&] {
        QStringList texts;
        for (int column = 1; column < 5; ++column)
            texts.append(view->topLevelItem(0)->toolTip(column));
        return texts;
    };
    EXPECT_EQ(tips(), (QStringList{"Run my script and tidy the downloads", "Every week,Monday",
                                   "12:30", "Run program"}));
    // The last column reaches to the view's edge.
    QList<int> widths;
    for (int column = 0; column < 4; ++column)
        widths.append(view->columnWidth(column));
    EXPECT_EQ(widths, (QList<int>{25, 100, 100, 60}));

    select(*form, 0);
    whenModalShows<lumet::TTaskForm>([](lumet::TTaskForm* wizard) {
        finishTurnOffTask(wizard, QStringLiteral("Late"), 23, 59);
    });
    click(OptionsControls(*form).ButtonTaskModify);
    EXPECT_EQ(tips(), (QStringList{"Late", "Every day", "23:59", "Shutdown"}));
}

TEST_F(TaskPageTest, addedTaskIsAppendedUnselectedAndSavedByOk)
{
    const QByteArray before = "0,2,Later,1,,1,2,,\r\n";
    auto form = openWith(before);
    whenModalShows<lumet::TTaskForm>([](lumet::TTaskForm* wizard) {
        EXPECT_EQ(wizard->ui().EditTitle->text(), QString()) << "a new task starts empty";
        finishTurnOffTask(wizard, QStringLiteral("Bed"), 22, 45);
    });
    click(OptionsControls(*form).ButtonTaskAdd);
    ASSERT_EQ(OptionsControls(*form).ListViewTask->topLevelItemCount(), 2);
    EXPECT_EQ(cells(*form, 1), (QStringList{"", "Bed", "Every day", "22:45", "Turn off"}));
    EXPECT_EQ(form->rowImage(1), 1);
    EXPECT_EQ(OptionsControls(*form).ListViewTask->selectedItems().size(), 0);
    EXPECT_EQ(readFile(taskFilePath()), before) << "nothing is saved before OK";

    click(OptionsControls(*form).OkButton);
    EXPECT_EQ(readFile(taskFilePath()), before + "1,1,Bed,1,,22,45,,\r\n");
}

TEST_F(TaskPageTest, cancelInTheWizardChangesNothing)
{
    const QByteArray before = "1,1,Night,1,,23,30,,\r\n";
    auto form = openWith(before);
    whenModalShows<lumet::TTaskForm>(
        [](lumet::TTaskForm* wizard) { click(wizard->ui().ButtonCancel); });
    click(OptionsControls(*form).ButtonTaskAdd);
    select(*form, 0);
    whenModalShows<lumet::TTaskForm>([](lumet::TTaskForm* wizard) {
        clickNext(wizard);
        wizard->close();
    });
    click(OptionsControls(*form).ButtonTaskModify);
    EXPECT_EQ(OptionsControls(*form).ListViewTask->topLevelItemCount(), 1);
    EXPECT_EQ(cells(*form, 0), (QStringList{"", "Night", "Every day", "23:30", "Turn off"}));
    click(OptionsControls(*form).OkButton);
    EXPECT_EQ(readFile(taskFilePath()), before);
}

TEST_F(TaskPageTest, aModifiedRowUsesTheOtherWordingUntilTheNextOpening)
{
    auto form = openWith("1,1,Night,1,,23,30,,\r\n1,2,Boot,1,,7,5,,\r\n");
    select(*form, 0);
    whenModalShows<lumet::TTaskForm>([](lumet::TTaskForm* wizard) {
        EXPECT_EQ(wizard->ui().EditTitle->text(), QStringLiteral("Night")) << "the task to edit";
        finishTurnOffTask(wizard, QStringLiteral("Late"), 23, 59);
    });
    click(OptionsControls(*form).ButtonTaskModify);
    EXPECT_EQ(cells(*form, 0), (QStringList{"", "Late", "Every day", "23:59", "Shutdown"}));
    EXPECT_TRUE(OptionsControls(*form).ListViewTask->topLevelItem(0)->isSelected());
    EXPECT_EQ(cells(*form, 1).last(), QStringLiteral("Restart"));

    click(OptionsControls(*form).OkButton);
    EXPECT_EQ(readFile(taskFilePath()), QByteArray("1,1,Late,1,,23,59,,\r\n1,2,Boot,1,,7,5,,\r\n"));
    form->show();
    EXPECT_EQ(cells(*form, 0).last(), QStringLiteral("Turn off"));
}

TEST_F(TaskPageTest, switchingATaskOffAndOnRestoresItsLineExactly)
{
    const QByteArray before = "0,4,Wake\\,up,2,1,6,0,_1,\r\n1,5,Tea,1,,16,0,Brew,_0\r\n";
    auto form = openWith(before);
    EXPECT_EQ(form->rowImage(0), 0);
    select(*form, 0);
    click(OptionsControls(*form).ButtonTaskActive);
    EXPECT_EQ(form->rowImage(0), 4);
    EXPECT_EQ(form->taskLines().at(0), QStringLiteral("1,4,Wake\\,up,2,1,6,0,_1,"));
    click(OptionsControls(*form).ButtonTaskActive);
    EXPECT_EQ(form->rowImage(0), 0);

    select(*form, 1);
    click(OptionsControls(*form).ButtonTaskActive);
    EXPECT_EQ(form->rowImage(1), 0);
    click(OptionsControls(*form).OkButton);
    EXPECT_EQ(readFile(taskFilePath()),
              QByteArray("0,4,Wake\\,up,2,1,6,0,_1,\r\n0,5,Tea,1,,16,0,Brew,_0\r\n"));
}

TEST_F(TaskPageTest, theRowButtonsAskForARowFirst)
{
    const QByteArray before = "1,1,Night,1,,23,30,,\r\n";
    auto form = openWith(before);
    const OptionsControls ui(*form);
    for (QToolButton* button : {ui.ButtonTaskDelete, ui.ButtonTaskModify, ui.ButtonTaskActive}) {
        messages.shown.clear();
        click(button);
        EXPECT_EQ(messages.shown, QStringList{QStringLiteral("Please select a item first.")})
            << button->objectName().toStdString();
    }
    EXPECT_EQ(ui.ListViewTask->topLevelItemCount(), 1);
    EXPECT_EQ(form->taskLines(), QStringList{QStringLiteral("1,1,Night,1,,23,30,,")});
}

TEST_F(TaskPageTest, deletingTheLastTaskSavesAnEmptyFile)
{
    auto form = openWith("1,1,Night,1,,23,30,,\r\n");
    select(*form, 0);
    click(OptionsControls(*form).ButtonTaskDelete);
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(OptionsControls(*form).ListViewTask->topLevelItemCount(), 0);
    click(OptionsControls(*form).OkButton);
    EXPECT_EQ(readFile(taskFilePath()), QByteArray());
}

TEST_F(TaskPageTest, afterADeleteNothingIsSelectedSoASecondClickDeletesNothing)
{
    auto form = openWith("1,1,Night,1,,23,30,,\r\n1,2,Boot,1,,7,5,,\r\n1,5,Tea,1,,16,0,Brew,\r\n");
    select(*form, 0);
    click(OptionsControls(*form).ButtonTaskDelete);
    EXPECT_TRUE(OptionsControls(*form).ListViewTask->selectedItems().isEmpty());
    click(OptionsControls(*form).ButtonTaskDelete);
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral("Please select a item first.")});
    EXPECT_EQ(OptionsControls(*form).ListViewTask->topLevelItemCount(), 2);
    click(OptionsControls(*form).OkButton);
    EXPECT_EQ(readFile(taskFilePath()),
              QByteArray("1,2,Boot,1,,7,5,,\r\n1,5,Tea,1,,16,0,Brew,\r\n"));
}

TEST_F(TaskPageTest, aLineThatDoesNotConvertIsReportedAndKeptAsItIs)
{
    const QByteArray before =
        "1,1,Night,1,,23,30,,\r\n1,x,Broken,1,,1,1,,\r\n1,2,Boot,1,,7,5,,\r\n";
    auto form = openWith(before);
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral("'x' is not a valid integer value")});
    // Every line keeps its row, so the rows after it still stand for their
    // own lines.
    ASSERT_EQ(OptionsControls(*form).ListViewTask->topLevelItemCount(), 3);
    EXPECT_EQ(cells(*form, 2), (QStringList{"", "Boot", "Every day", "07:05", "Restart"}));
    select(*form, 2);
    click(OptionsControls(*form).ButtonTaskDelete);
    click(OptionsControls(*form).OkButton);
    EXPECT_EQ(readFile(taskFilePath()),
              QByteArray("1,1,Night,1,,23,30,,\r\n1,x,Broken,1,,1,1,,\r\n"));
}

} // namespace
