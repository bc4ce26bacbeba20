// SPDX-License-Identifier: GPL-3.0-or-later
// The task file and the table of its active tasks.
#include "lumet/tasks/AutoTask.h"
#include "lumet/tasks/TaskLine.h"
#include "shared/Errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// These tests turn task files into tables: TAutoTask::LoadFromFile reads a file from a temporary
// folder, and the checks look at Lines, Count and the nine field lists. Lines keeps the raw text
// of the file, while Count and the lists cover only the active tasks, so row numbers in GetField
// skip inactive lines. A load replaces Lines but adds to the lists, so a table used twice needs
// Clear in between. The last test goes the other way, through EscapeTaskText, JoinTaskFields and
// SaveTaskLines, and reads the result back.
class AutoTaskTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString writeFile(const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("Tasks.lit"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir m_dir;
};

TEST_F(AutoTaskTest, loadsOnlyActiveLinesSplitIntoFields)
{
    // The four lines end in CR LF, in LF, in a lone CR (a blank line) and in nothing at all, so
    // each kind of ending must split.
    const QString path = writeFile("1,3,Backup,1,,2,30,/usr/bin/backup,\r\n"
                                   "0,4,Asleep,1,,7,0,_1,\n"
                                   "\r"
                                   "1,5,Team call,2,1,9,30,Call Ann\\, Bob\\r\\nBring the plan,_2");
    TAutoTask tasks;
    tasks.LoadFromFile(path);

    EXPECT_EQ(tasks.Lines.size(), 4); // every line, active or not, blank or not
    ASSERT_EQ(tasks.Count, 2);
    // The lists run in parallel: an empty field, such as the first task's cycle day, still takes
    // an entry, or later rows would shift.
    for (const QStringList* list : {&tasks.ActiveList, &tasks.ActionList, &tasks.TitleList,
                                    &tasks.CycleList, &tasks.CycleDayList, &tasks.HourList,
                                    &tasks.MinuteList, &tasks.ContentList, &tasks.HintSoundList})
        EXPECT_EQ(list->size(), 2);

    EXPECT_EQ(tasks.GetField(0, TaskField::Content), QStringLiteral("/usr/bin/backup"));
    EXPECT_EQ(tasks.GetField(1, TaskField::Title), QStringLiteral("Team call"));
    // The escaped comma must not split the field, and the written \r\n becomes a real line break.
    EXPECT_EQ(tasks.GetField(1, TaskField::Content),
              QStringLiteral("Call Ann, Bob\r\nBring the plan"));
    EXPECT_EQ(tasks.GetField(1, TaskField::HintSound), QStringLiteral("_2"));

    // Out of range asks give empty texts.
    EXPECT_EQ(tasks.GetField(2, TaskField::Active), QString());
    EXPECT_EQ(tasks.GetField(-1, TaskField::Active), QString());
    // Fields count from 1 to 9, so 0 and 10 are the nearest misses.
    EXPECT_EQ(tasks.GetField(0, 0), QString());
    EXPECT_EQ(tasks.GetField(0, 10), QString());
}

TEST_F(AutoTaskTest, handEditedActiveFieldsAreNotLoaded)
{
    // Only a number other than 0 makes a task active; text that is no number
    // must not start running tasks.
    const QString path =
        writeFile("yes,3,T,1,,7,5,/bin/true,\n,3,T,1,,7,5,/bin/true,\n00,3,T,1,,7,5,x,\n"
                  "2,4,T,1,,7,5,_0,\n1\n");
    TAutoTask tasks;
    tasks.LoadFromFile(path);
    // Of the five lines, "yes", the empty field and "00" drop out; row 0 is the line with 2 and
    // row 1 the bare 1.
    ASSERT_EQ(tasks.Count, 2);
    EXPECT_EQ(tasks.GetField(0, TaskField::Active), QStringLiteral("2"));
    EXPECT_EQ(tasks.GetField(1, TaskField::Active), QStringLiteral("1"));
    EXPECT_EQ(tasks.GetField(1, TaskField::Hour), QString()); // a line of one field
}

TEST_F(AutoTaskTest, missingFileIsAnEmptyTable)
{
    TAutoTask tasks;
    tasks.LoadFromFile(m_dir.filePath(QStringLiteral("Tasks.lit")));
    EXPECT_EQ(tasks.Count, 0);
    EXPECT_TRUE(tasks.Lines.isEmpty());
    // Here the folder is missing too, which is no error either.
    EXPECT_TRUE(LoadTaskLines(m_dir.filePath(QStringLiteral("none/Tasks.lit"))).isEmpty());
}

TEST_F(AutoTaskTest, unreadableFileThrowsAndLeavesTheTableAlone)
{
    // A folder where the file should be cannot be read as one.
    const QString path = m_dir.filePath(QStringLiteral("Tasks.lit"));
    // The path now exists, so this is not the missing file that loads as an empty table.
    ASSERT_TRUE(QDir().mkpath(path));
    TAutoTask tasks;
    try {
        tasks.LoadFromFile(path);
        FAIL() << "no error";
    } catch (const EFOpenError& e) {
        EXPECT_TRUE(e.message().contains(path));
    }
    EXPECT_EQ(tasks.Count, 0);
    EXPECT_TRUE(tasks.Lines.isEmpty());
}

TEST_F(AutoTaskTest, loadAppendsAndClearEmpties)
{
    const QString path = writeFile("1,4,A,1,,7,5,_0,\n");
    TAutoTask tasks;
    tasks.LoadFromFile(path);
    tasks.LoadFromFile(path); // without Clear the fields pile up, as documented
    EXPECT_EQ(tasks.Count, 2);
    // The second load replaced the raw lines but added its fields: one line, two rows.
    EXPECT_EQ(tasks.Lines.size(), 1);
    tasks.Clear();
    EXPECT_EQ(tasks.Count, 0);
    EXPECT_TRUE(tasks.Lines.isEmpty() && tasks.ActiveList.isEmpty() &&
                tasks.HintSoundList.isEmpty());
    tasks.LoadFromFile(path);
    EXPECT_EQ(tasks.Count, 1);
}

TEST_F(AutoTaskTest, savedLinesEndInCrLfAndReadBack)
{
    const QString path = m_dir.filePath(QStringLiteral("Tasks.lit"));
    // JoinTaskFields does not escape, so a text with commas or line breaks has to be escaped
    // before it is joined.
    const QString hint = EscapeTaskText(QStringLiteral("Two\r\nlines, one comma"));
    const QStringList lines{JoinTaskFields({"1", "5", "Hint", "1", "", "8", "0", hint, ""}),
                            JoinTaskFields({"0", "1", "Off", "1", "", "23", "59", "", ""})};
    SaveTaskLines(path, lines);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The last line gets its CR LF as well, yet loading adds no blank line for it.
    EXPECT_EQ(file.readAll(), (lines[0] + "\r\n" + lines[1] + "\r\n").toUtf8());
    EXPECT_EQ(LoadTaskLines(path), lines);
    TAutoTask tasks;
    tasks.LoadFromFile(path);
    ASSERT_EQ(tasks.Count, 1);
    EXPECT_EQ(tasks.GetField(0, TaskField::Content), QStringLiteral("Two\r\nlines, one comma"));
}

} // namespace
