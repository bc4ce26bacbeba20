// SPDX-License-Identifier: GPL-3.0-or-later
// Options OK killed at each rename or link it makes: the list files, the autostart
// entry and the settings are each replaced whole, in that order, and the
// settings hold all of the dialog's values or none of them.
#include "OptionsFixture.h"

#include "shared/RegFile.h"
#include "support/KillAtEachPut.h"
#include "support/LumetSettingsFile.h"

#include <QToolButton>

namespace {

const QString kKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Lumet");
const QByteArray kMovies = "/m/a.swf\r\n/m/b.swf\r\n/m/c.swf\r\n";
const QByteArray kTasks = "1,1,Night\\, off,1,,23,30,,\r\n0,5,Stretch,2,1,7,5,Stand up,\r\n";

struct Stored
{
    const char* name;
    QVariant before; // as the file holds it when OK is clicked
    QVariant after;  // as OK below stores it
};

// Every value OK writes, each changed by the step.
const Stored kValues[] = {
    {"LumetPlayMode", 3, 1},
    {"ScreenSaverFile", QStringLiteral("/m/b.swf"), QStringLiteral("/m/c.swf")},
    {"ScreenPlayMode", 2, 3},
    {"ScreenRestore", 2, 1},
    {"ScreenPlayCount", 2, 1},
    {"ScreenPlayTime", 5, 7},
    {"AlarmClock", 1, 0},
    {"ClockSound", 1, 2},
    {"ClockDingIndex", 2, 1},
    {"ClockRingIndex", 1, 0},
    {"ClockMusicFile", QStringLiteral("/music/noon.mp3"), QStringLiteral("/music/noon.mp3x")},
    {"StartTask", 0, 1},
};

QByteArray settingsValues()
{
    QByteArray out = "\"ApplicationDir\"=\"/opt/lumet/\"\r\n";
    for (const Stored& v : kValues)
        out += LumetSettingsFile::valueLine(v.name, v.before);
    return out;
}

class OptionsKill : public OptionsFixture
{
protected:
    // How many of the step's values the file holds as OK stores them; -1 for
    // a value that is neither before nor after.
    int valuesAfter()
    {
        const RegDocument doc = RegDocument::parse(settingsBytes());
        int after = 0;
        for (const Stored& v : kValues) {
            const RegValue* value = doc.findValue(kKey, QLatin1String(v.name));
            if (!value)
                return -1;
            const QVariant now = value->kind == RegValue::Kind::String
                                     ? QVariant(value->text)
                                     : QVariant(static_cast<int>(value->dword));
            if (now == v.after)
                ++after;
            else if (now != v.before)
                return -1;
        }
        return after;
    }
};

// The step itself, run by the test below in a process of its own.
TEST_F(OptionsKill, DISABLED_okWithEveryPageChanged)
{
    auto form = open();
    const OptionsControls ui(*form);
    click(ui.RadioLumetPlayMode1);
    click(ui.CheckBoxAutoRun);
    showPage(*form, ui.TabSheet2);
    click(ui.SpeedRemoveScreenFile); // b.swf; c.swf is selected in its place
    click(ui.RadioScreenPlayMode3);
    click(ui.RadioRestore1);
    click(ui.RadioPlayCount1);
    ui.UpDownScreenSaverTime->setPosition(7);
    showPage(*form, ui.TabSheet3);
    click(ui.RadioClockRing);
    ui.ComboBoxDing->setCurrentIndex(1);
    ui.ComboBoxRing->setCurrentIndex(0);
    ui.EditClickMusic->setText(QStringLiteral("/music/noon.mp3x"));
    click(ui.CheckBoxCorrectTime);
    showPage(*form, ui.TabSheet4);
    click(ui.CheckBoxStartTask);
    ui.ListViewTask->setCurrentItem(ui.ListViewTask->topLevelItem(0));
    click(ui.ButtonTaskDelete);
    click(ui.OkButton);
    ASSERT_EQ(form->result(), lumet::TOptionsForm::ResultOk);
}

TEST_F(OptionsKill, aKillAtAnyRenameOfOkLeavesEachFileWholeAndTheValuesAllOrNone)
{
    const int calls = killAtEachPut(
        QStringLiteral("OptionsKill.DISABLED_okWithEveryPageChanged"), m_dir.path(), 30,
        [&] {
            writeSettings(settingsValues());
            writeFile(movieListPath(), kMovies);
            writeFile(taskFilePath(), kTasks);
            QFile::remove(autostartPath);
        },
        [&](bool finished) {
            const bool movies = readFile(movieListPath()) == "/m/a.swf\r\n/m/c.swf\r\n";
            const bool tasks = readFile(taskFilePath()) == "0,5,Stretch,2,1,7,5,Stand up,\r\n";
            const bool entry = QFile::exists(autostartPath);
            EXPECT_TRUE(movies || readFile(movieListPath()) == kMovies);
            EXPECT_TRUE(tasks || readFile(taskFilePath()) == kTasks);
            const int after = valuesAfter();
            EXPECT_TRUE(after == 0 || after == static_cast<int>(std::size(kValues)))
                << after << " of the values were stored";
            // Each file is replaced only after the ones before it.
            EXPECT_TRUE(!tasks || movies);
            EXPECT_TRUE(!entry || tasks);
            EXPECT_TRUE(after == 0 || entry);
            if (finished) {
                EXPECT_TRUE(movies && tasks && entry);
                EXPECT_EQ(after, static_cast<int>(std::size(kValues)));
            }
        });
    // Two lists, the entry and the settings at least, each killed once.
    EXPECT_GE(calls, 4);
}

} // namespace
