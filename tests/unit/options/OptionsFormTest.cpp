// SPDX-License-Identifier: GPL-3.0-or-later
// The options dialog's frame, its "Lumet" and "Clock" pages, and what OK and
// Cancel leave in the settings file and the two list files.
#include "OptionsFixture.h"
#include "lumet/options/UpDown.h"
#include "support/CaseName.h"
#include "support/MusicFolderScope.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Every value the dialog reads and writes, in the order OK writes them, with
// the shared movie and a password that the dialog must leave alone.
QByteArray allValues(const QByteArray& playMode = "00000002")
{
    return "\"ApplicationDir\"=\"/opt/lumet/\"\r\n"
           "\"ScreenPassword\"=\"$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA\"\r\n"
           "\"LumetPlayMode\"=dword:" +
           playMode +
           "\r\n"
           "\"ScreenSaverFile\"=\"/m/b.swf\"\r\n"
           "\"ScreenPlayMode\"=dword:00000002\r\n"
           "\"ScreenRestore\"=dword:00000002\r\n"
           "\"ScreenPlayCount\"=dword:00000002\r\n"
           "\"ScreenPlayTime\"=dword:00000005\r\n"
           "\"AlarmClock\"=dword:00000001\r\n"
           "\"ClockSound\"=dword:00000001\r\n"
           "\"ClockDingIndex\"=dword:00000002\r\n"
           "\"ClockRingIndex\"=dword:00000001\r\n"
           "\"ClockMusicFile\"=\"/music/noon.mp3\"\r\n"
           "\"StartTask\"=dword:00000000\r\n";
}

const QByteArray kMovies = "/m/a.swf\r\n/m/b.swf\r\n/m/c.swf\r\n";
const QByteArray kTasks = "1,1,Night\\, off,1,,23,30,,\r\n"
                          "0,5,Stretch,2,1,7,5,Stand up,\r\n";

class OptionsFormTest : public OptionsFixture
{
protected:
    void writeAll()
    {
        writeSettings(allValues());
        writeFile(movieListPath(), kMovies);
        writeFile(taskFilePath(), kTasks);
    }
};

TEST_F(OptionsFormTest, theFrameHasItsCaptionSizeAndPagesAndButtonsWithoutDefaultRoles)
{
    auto form = makeForm();
    const OptionsControls ui(*form);
    EXPECT_EQ(form->objectName(), QStringLiteral("OptionsForm"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Options"));
    EXPECT_EQ(form->size(), QSize(417, 387));
    ASSERT_EQ(ui.PageControl1->count(), 4);
    const char* const captions[] = {"Lumet", "Screen Savers", "Clock", "Timer"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ui.PageControl1->tabText(i), QLatin1String(captions[i]));
    for (QPushButton* button : {ui.OkButton, ui.CancelButton}) {
        EXPECT_FALSE(button->isDefault());
        EXPECT_FALSE(button->autoDefault());
    }
    EXPECT_EQ(ui.ButtonPlayClockDing->toolTip(), QStringLiteral("Play"));
    EXPECT_EQ(ui.ButtonOpenClockMusic->toolTip(), QStringLiteral("Open"));
    EXPECT_TRUE(ui.ButtonTaskActive->autoRaise());
}

TEST_F(OptionsFormTest, enterAndEscapeKeepTheDialogOpenAndTheCloseBoxIsCancel)
{
    writeAll();
    auto form = open();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(form.get(), key);
        EXPECT_TRUE(form->isVisible()) << "key " << int(key);
    }
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), lumet::TOptionsForm::ResultCancel);
    EXPECT_EQ(settingsBytes(), settingsFile(allValues()));
}

TEST_F(OptionsFormTest, everyOpeningFillsThePagesFromTheSettingsAndTheFiles)
{
    writeAll();
    writeFile(programDir + QStringLiteral("Lumets/default.swf"), "FWS");
    writeFile(programDir + QStringLiteral("Lumets/Zed.swf"), "FWS");
    ASSERT_TRUE(QDir().mkpath(dataDir + QStringLiteral("Lumets")));
    writeFile(dataDir + QStringLiteral("Lumets/mine.swf"), "FWS");
    writeFile(dataDir + QStringLiteral("Lumets/default.swf"), "FWS");
    ASSERT_TRUE(autostart->install(QStringLiteral("/old/place/lumet")));

    auto form = open();
    const OptionsControls ui(*form);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join(QLatin1Char('|')).toStdString();

    // "Lumet": the user's and the program's characters in one list, nothing
    // selected; the folder where the user adds characters.
    EXPECT_EQ(ui.PageControl1->currentWidget(), ui.TabSheet1);
    QStringList names;
    for (int i = 0; i < ui.ListBoxLumets->count(); ++i)
        names.append(ui.ListBoxLumets->item(i)->text());
    EXPECT_EQ(names, (QStringList{"default.swf", "mine.swf", "Zed.swf"}));
    EXPECT_EQ(ui.ListBoxLumets->currentRow(), -1);
    EXPECT_EQ(ui.LabelLumetDir->text(), dataDir + QStringLiteral("Lumets/"));
    EXPECT_TRUE(ui.RadioLumetPlayMode2->isChecked());
    EXPECT_TRUE(ui.CheckBoxAutoRun->isChecked());

    // "Screen Savers": the list with the shared movie selected.
    ASSERT_EQ(ui.ListBoxSavers->count(), 3);
    EXPECT_EQ(ui.ListBoxSavers->item(1)->text(), QStringLiteral("b.swf"));
    EXPECT_EQ(ui.ListBoxSavers->currentRow(), 1);
    EXPECT_TRUE(ui.RadioScreenPlayMode2->isChecked());
    EXPECT_TRUE(ui.RadioRestore2->isChecked());
    EXPECT_TRUE(ui.RadioPlayCount2->isChecked());
    EXPECT_EQ(ui.EditScreenSaverTime->text(), QStringLiteral("5"));

    // "Clock".
    EXPECT_TRUE(ui.CheckBoxCorrectTime->isChecked());
    EXPECT_TRUE(ui.RadioClockDing->isChecked());
    EXPECT_EQ(ui.ComboBoxDing->count(), fakesound::dingNames().size());
    EXPECT_EQ(ui.ComboBoxDing->currentText(), fakesound::dingNames().at(2));
    EXPECT_EQ(ui.ComboBoxRing->currentText(), fakesound::ringNames().at(1));
    EXPECT_EQ(ui.EditClickMusic->text(), QStringLiteral("/music/noon.mp3"));

    // "Timer": a row per line.
    EXPECT_EQ(ui.ListViewTask->topLevelItemCount(), 2);

    // The next opening starts on "Lumet" again and shows the saved lists,
    // not the edits that Cancel dropped.
    showPage(*form, ui.TabSheet4);
    ui.ListViewTask->setCurrentItem(ui.ListViewTask->topLevelItem(0));
    click(ui.ButtonTaskDelete);
    showPage(*form, ui.TabSheet2);
    click(ui.ButtonClearScreen);
    EXPECT_EQ(ui.ListBoxSavers->count(), 0);
    click(ui.CancelButton);
    EXPECT_EQ(form->result(), lumet::TOptionsForm::ResultCancel);

    form->show();
    EXPECT_EQ(ui.PageControl1->currentWidget(), ui.TabSheet1);
    EXPECT_EQ(ui.ListBoxSavers->count(), 3);
    EXPECT_EQ(ui.ListViewTask->topLevelItemCount(), 2);
    EXPECT_EQ(readFile(movieListPath()), kMovies);
    EXPECT_EQ(readFile(taskFilePath()), kTasks);
    EXPECT_EQ(settingsBytes(), settingsFile(allValues()));
}

TEST_F(OptionsFormTest, okWritesExactlyTheChangedValuesAndBothListFiles)
{
    writeAll();
    auto form = open();
    const OptionsControls ui(*form);

    click(ui.RadioLumetPlayMode1);
    showPage(*form, ui.TabSheet2);
    click(ui.SpeedRemoveScreenFile); // b.swf; c.swf is selected in its place
    click(ui.RadioScreenPlayMode3);
    click(ui.RadioRestore1);
    QTest::mouseClick(ui.UpDownScreenSaverTime->findChild<QToolButton*>(QStringLiteral("up")),
                      Qt::LeftButton);
    showPage(*form, ui.TabSheet3);
    click(ui.RadioClockRing);
    ui.ComboBoxRing->setCurrentIndex(0);
    click(ui.CheckBoxCorrectTime); // off: the values below are kept all the same
    showPage(*form, ui.TabSheet4);
    click(ui.CheckBoxStartTask);
    ui.ListViewTask->setCurrentItem(ui.ListViewTask->topLevelItem(0));
    click(ui.ButtonTaskDelete);

    click(ui.OkButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), lumet::TOptionsForm::ResultOk);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join(QLatin1Char('|')).toStdString();

    EXPECT_EQ(readFile(movieListPath()), QByteArray("/m/a.swf\r\n/m/c.swf\r\n"));
    EXPECT_EQ(readFile(taskFilePath()), QByteArray("0,5,Stretch,2,1,7,5,Stand up,\r\n"));
    QByteArray expected = allValues("00000001");
    expected.replace("\"/m/b.swf\"", "\"/m/c.swf\"");
    expected.replace("\"ScreenPlayMode\"=dword:00000002", "\"ScreenPlayMode\"=dword:00000003");
    expected.replace("\"ScreenRestore\"=dword:00000002", "\"ScreenRestore\"=dword:00000001");
    expected.replace("\"ScreenPlayTime\"=dword:00000005", "\"ScreenPlayTime\"=dword:00000006");
    expected.replace("\"AlarmClock\"=dword:00000001", "\"AlarmClock\"=dword:00000000");
    expected.replace("\"ClockSound\"=dword:00000001", "\"ClockSound\"=dword:00000002");
    expected.replace("\"ClockRingIndex\"=dword:00000001", "\"ClockRingIndex\"=dword:00000000");
    expected.replace("\"StartTask\"=dword:00000000", "\"StartTask\"=dword:00000001");
    EXPECT_EQ(settingsBytes().toStdString(), settingsFile(expected).toStdString());
    EXPECT_FALSE(QFile::exists(autostartPath)) << "the box was clear and stays so";
}

TEST_F(OptionsFormTest, okWithoutChangesRewritesNothingDifferently)
{
    writeAll();
    auto form = open();
    click(OptionsControls(*form).OkButton);
    EXPECT_EQ(form->result(), lumet::TOptionsForm::ResultOk);
    EXPECT_EQ(readFile(movieListPath()), kMovies);
    EXPECT_EQ(readFile(taskFilePath()), kTasks);
    EXPECT_EQ(settingsBytes().toStdString(), settingsFile(allValues()).toStdString());
}

// A stored value the dialog cannot show as it is: OK stores what was shown.
struct StoredValueCase
{
    const char* what;
    QByteArray stored; // registry lines before the opening
    const char* name;  // the value OK writes
    int afterOk;
};

class StoredValueTest : public OptionsFixture, public ::testing::WithParamInterface<StoredValueCase>
{
};

TEST_P(StoredValueTest, okStoresWhatTheDialogShowed)
{
    const StoredValueCase& c = GetParam();
    writeSettings(c.stored);
    auto form = open();
    click(OptionsControls(*form).OkButton);
    ASSERT_EQ(form->result(), lumet::TOptionsForm::ResultOk);
    TRegistry key(RegistryBackends{storage.get(), nullptr, nullptr});
    key.SetRootKey(RootKey::LocalMachine);
    ASSERT_TRUE(key.OpenKey(SettingsKeys::LumetKey, false));
    EXPECT_EQ(key.ReadInteger(QLatin1String(c.name)), c.afterOk);
}

INSTANTIATE_TEST_SUITE_P(
    OptionsForm, StoredValueTest,
    ::testing::Values(
        StoredValueCase{"play mode 0 is the assigned file", "\"LumetPlayMode\"=dword:00000000",
                        "LumetPlayMode", 3},
        StoredValueCase{"play mode 7 is the assigned file", "\"LumetPlayMode\"=dword:00000007",
                        "LumetPlayMode", 3},
        StoredValueCase{"ding beyond the list selects none", "\"ClockDingIndex\"=dword:00000009",
                        "ClockDingIndex", -1},
        StoredValueCase{"negative ring index selects none", "\"ClockRingIndex\"=dword:ffffffff",
                        "ClockRingIndex", -1},
        StoredValueCase{"counter 5 is several movies", "\"ScreenPlayCount\"=dword:00000005",
                        "ScreenPlayCount", 2},
        StoredValueCase{"minutes beyond 100 are 100", "\"ScreenPlayTime\"=dword:000000fa",
                        "ScreenPlayTime", 100},
        StoredValueCase{"chime sound 0 is music", "\"ClockSound\"=dword:00000000", "ClockSound", 3},
        StoredValueCase{"restore way 0 is key or mouse", "\"ScreenRestore\"=dword:00000000",
                        "ScreenRestore", 2},
        StoredValueCase{"no settings at all give the defaults", "", "ScreenPlayTime", 2}),
    caseName<StoredValueCase>);

TEST_F(OptionsFormTest, aValueOfTheWrongTypeIsNamedAndItsPageShowsTheDefault)
{
    QByteArray values = allValues();
    values.replace("\"ScreenPlayMode\"=dword:00000002", "\"ScreenPlayMode\"=\"two\"");
    writeSettings(values);
    auto form = open();
    const OptionsControls ui(*form);
    EXPECT_EQ(messages.shown,
              QStringList{QStringLiteral("Invalid data type for 'ScreenPlayMode'")});
    EXPECT_TRUE(ui.RadioScreenPlayMode1->isChecked());
    // The values after it are read all the same.
    EXPECT_TRUE(ui.RadioRestore2->isChecked());
    EXPECT_EQ(ui.EditClickMusic->text(), QStringLiteral("/music/noon.mp3"));
}

TEST_F(OptionsFormTest, aNewUserGetsEmptyListsWithoutAnError)
{
    auto form = open();
    const OptionsControls ui(*form);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ui.ListBoxSavers->count(), 0);
    EXPECT_EQ(ui.ListViewTask->topLevelItemCount(), 0);
    EXPECT_EQ(ui.ListBoxLumets->count(), 0);
    EXPECT_EQ(ui.LabelLumetDir->text(), dataDir + QStringLiteral("Lumets/"));
    EXPECT_TRUE(ui.RadioLumetPlayMode3->isChecked());
    EXPECT_FALSE(ui.CheckBoxAutoRun->isChecked());
    EXPECT_EQ(ui.EditScreenSaverTime->text(), QStringLiteral("2"));

    click(ui.OkButton);
    EXPECT_EQ(readFile(movieListPath()), QByteArray());
    EXPECT_EQ(readFile(taskFilePath()), QByteArray());
}

TEST_F(OptionsFormTest, listFilesThatCannotBeReadAreReportedAndKeptOnDisk)
{
    writeSettings(allValues());
    // A folder where a file is expected cannot be read as one.
    ASSERT_TRUE(QDir().mkpath(movieListPath()));
    ASSERT_TRUE(QDir().mkpath(taskFilePath()));
    writeFile(movieListPath() + QStringLiteral("/keep"), "x");
    writeFile(taskFilePath() + QStringLiteral("/keep"), "x");

    auto form = open();
    const OptionsControls ui(*form);
    EXPECT_EQ(messages.shown, (QStringList{QStringLiteral("Cannot open file ") + movieListPath(),
                                           QStringLiteral("Cannot open file ") + taskFilePath()}));
    // The other pages are filled and the dialog is usable.
    EXPECT_TRUE(ui.CheckBoxCorrectTime->isChecked());
    EXPECT_EQ(ui.EditClickMusic->text(), QStringLiteral("/music/noon.mp3"));
    EXPECT_TRUE(ui.RadioLumetPlayMode2->isChecked());

    messages.shown.clear();
    click(ui.RadioLumetPlayMode1);
    click(ui.OkButton);
    EXPECT_EQ(form->result(), lumet::TOptionsForm::ResultOk);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(QFileInfo(movieListPath()).isDir());
    EXPECT_TRUE(QFileInfo(taskFilePath()).isDir());
    EXPECT_EQ(settingsBytes(), settingsFile(allValues("00000001")));
}

TEST_F(OptionsFormTest, okThatCannotWriteAListNamesItAndLosesNothing)
{
    writeAll();
    auto form = open();
    const OptionsControls ui(*form);
    click(ui.RadioLumetPlayMode1);
    // The task file turns into a folder that cannot be replaced by a file.
    ASSERT_TRUE(QFile::remove(taskFilePath()));
    ASSERT_TRUE(QDir().mkpath(taskFilePath()));
    writeFile(taskFilePath() + QStringLiteral("/keep"), "x");

    click(ui.OkButton);
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral("Cannot create file ") + taskFilePath()});
    EXPECT_TRUE(form->isVisible()) << "the edits stay for another try or Cancel";
    EXPECT_TRUE(QFileInfo::exists(taskFilePath() + QStringLiteral("/keep")));
    EXPECT_EQ(settingsBytes(), settingsFile(allValues()));
    EXPECT_EQ(readFile(movieListPath()), kMovies);
}

TEST_F(OptionsFormTest, theClockSoundControlsFollowTheAlarmBox)
{
    writeSettings("\"AlarmClock\"=dword:00000001\r\n\"ClockSound\"=dword:00000003\r\n");
    auto form = open();
    const OptionsControls ui(*form);
    const QList<QWidget*> sound{ui.RadioClockDing,      ui.RadioClockRing, ui.RadioClockMusic,
                                ui.ComboBoxDing,        ui.ComboBoxRing,   ui.ButtonPlayClockDing,
                                ui.ButtonPlayClockRing, ui.EditClickMusic, ui.ButtonOpenClockMusic};
    showPage(*form, ui.TabSheet3);
    EXPECT_TRUE(ui.RadioClockMusic->isChecked());
    for (QWidget* control : sound)
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    const QColor window = ui.EditClickMusic->palette().color(QPalette::Base);

    click(ui.CheckBoxCorrectTime);
    for (QWidget* control : sound)
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_TRUE(ui.GroupBox5->isEnabled());
    EXPECT_NE(ui.EditClickMusic->palette().color(QPalette::Base), window);

    click(ui.CheckBoxCorrectTime);
    EXPECT_TRUE(ui.ComboBoxRing->isEnabled());
    EXPECT_EQ(ui.EditClickMusic->palette().color(QPalette::Base), window);
}

TEST_F(OptionsFormTest, thePlayButtonsSoundTheChosenDingOnceAndTheChosenRing)
{
    writeSettings("\"AlarmClock\"=dword:00000001\r\n\"ClockDingIndex\"=dword:00000001\r\n"
                  "\"ClockRingIndex\"=dword:00000007\r\n");
    auto form = open();
    const OptionsControls ui(*form);
    showPage(*form, ui.TabSheet3);
    click(ui.ButtonPlayClockDing);
    click(ui.ButtonPlayClockRing); // nothing selected
    EXPECT_EQ(fakesound::log(), (QStringList{"PlayDing 1 1", "PlayRing -1"}));
    EXPECT_EQ(libraries.openHandles, 0);
}

TEST_F(OptionsFormTest, withoutTheSoundLibraryTheListsStayEmptyAndPlaySaysSo)
{
    libraries.remove(QStringLiteral("libSound.so"));
    writeSettings("\"AlarmClock\"=dword:00000001\r\n");
    auto form = open();
    const OptionsControls ui(*form);
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral("Failed to load 'Sound.dll'.")});
    EXPECT_EQ(ui.ComboBoxDing->count(), 0);
    EXPECT_EQ(ui.ComboBoxRing->count(), 0);
    showPage(*form, ui.TabSheet3);
    click(ui.ButtonPlayClockDing);
    EXPECT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown.last(), QStringLiteral("Failed to load 'Sound.dll'."));
}

// Without a music file, or with one whose folder has gone, the music
// dialog opens in the user's music folder (XDG_MUSIC_DIR), else at home;
// never in the program's working folder.
TEST_F(OptionsFormTest, theMusicDialogOpensInTheMusicFolderElseAtHome)
{
    struct Case
    {
        const char* what;
        QByteArray musicFile;
        bool musicFolderThere;
        QString expected;
    };
    const QString tunes = m_dir.filePath(QStringLiteral("Tunes"));
    const Case cases[] = {
        {"no music file", QByteArray(), true, tunes},
        {"its folder gone", "/gone/noon.mp3", true, tunes},
        {"no music folder", QByteArray(), false, QDir::homePath()},
    };
    for (const Case& c : cases) {
        const MusicFolderScope music(tunes, c.musicFolderThere);
        if (!c.musicFolderThere)
            QDir(tunes).removeRecursively();
        writeSettings("\"AlarmClock\"=dword:00000001\r\n\"ClockMusicFile\"=\"" + c.musicFile +
                      "\"\r\n");
        openDialog.folders.clear();
        auto form = open();
        showPage(*form, OptionsControls(*form).TabSheet3);
        click(OptionsControls(*form).ButtonOpenClockMusic);
        EXPECT_EQ(openDialog.folders, QStringList{c.expected}) << c.what;
    }
}

TEST_F(OptionsFormTest, theMusicFileComesFromTheOpenDialogWithAnyFileAllowed)
{
    const QString noon = m_dir.filePath(QStringLiteral("music/noon.mp3"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(noon).path()));
    writeSettings("\"AlarmClock\"=dword:00000001\r\n\"ClockMusicFile\"=\"" + noon.toUtf8() +
                  "\"\r\n");
    auto form = open();
    const OptionsControls ui(*form);
    showPage(*form, ui.TabSheet3);

    click(ui.ButtonOpenClockMusic); // cancelled
    EXPECT_EQ(ui.EditClickMusic->text(), noon);
    ASSERT_EQ(openDialog.filters.size(), 1);
    EXPECT_EQ(
        openDialog.filters.first(),
        QStringLiteral("wave files and mp3 files(*.wav;*.mp3)|*.wav;*.mp3|any files(*.*)|*.*"));
    EXPECT_EQ(openDialog.folders.first(), QFileInfo(noon).path());

    openDialog.answer = QStringLiteral("/sounds/bell.ogg");
    click(ui.ButtonOpenClockMusic);
    EXPECT_EQ(ui.EditClickMusic->text(), QStringLiteral("/sounds/bell.ogg"));
    click(ui.OkButton);
    TRegistry key(RegistryBackends{storage.get(), nullptr, nullptr});
    key.SetRootKey(RootKey::LocalMachine);
    ASSERT_TRUE(key.OpenKey(SettingsKeys::LumetKey, false));
    EXPECT_EQ(key.ReadString(SettingsKeys::ClockMusicFile), QStringLiteral("/sounds/bell.ogg"));
}

TEST_F(OptionsFormTest, aDoubleClickedCharacterOpensAsADocument)
{
    writeFile(programDir + QStringLiteral("Lumets/default.swf"), "FWS");
    auto form = open();
    QListWidget* list = OptionsControls(*form).ListBoxLumets;
    ASSERT_EQ(list->count(), 1);
    list->setCurrentRow(0);
    const QPoint at = list->visualItemRect(list->item(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(shell.openedDocuments,
              QStringList{programDir + QStringLiteral("Lumets/default.swf")});
    EXPECT_TRUE(shell.opened.isEmpty()) << "a movie is never run as a program";
}

// The autostart entry follows the box; an entry that is there is left alone.
struct AutostartCase
{
    const char* what;
    const char* before; // program of the entry before; nullptr: none
    bool tick;
    const char* after; // nullptr: no entry afterwards
};

class AutostartTest : public OptionsFixture, public ::testing::WithParamInterface<AutostartCase>
{
};

TEST_P(AutostartTest, okMakesTheEntryMatchTheBox)
{
    const AutostartCase& c = GetParam();
    if (c.before) {
        ASSERT_TRUE(autostart->install(QString::fromUtf8(c.before)));
    }
    const QByteArray entryBefore = readFile(autostartPath);
    auto form = open();
    QCheckBox* box = OptionsControls(*form).CheckBoxAutoRun;
    EXPECT_EQ(box->isChecked(), c.before != nullptr);
    if (box->isChecked() != c.tick)
        click(box);
    click(OptionsControls(*form).OkButton);

    XdgAutostart entry(autostartPath);
    if (!c.after) {
        EXPECT_FALSE(QFile::exists(autostartPath));
        return;
    }
    ASSERT_TRUE(entry.exists());
    const QString expected = QString::fromUtf8(c.after).replace(QStringLiteral("$EXE"), executable);
    EXPECT_EQ(entry.program().value_or(QString()), expected);
    if (c.before) {
        EXPECT_EQ(readFile(autostartPath), entryBefore) << "rewritten";
    }
}

INSTANTIATE_TEST_SUITE_P(
    OptionsForm, AutostartTest,
    ::testing::Values(AutostartCase{"ticked adds the entry", nullptr, true, "$EXE"},
                      AutostartCase{"cleared removes it", "/opt/lumet/lumet", false, nullptr},
                      AutostartCase{"an older path is left alone", "/old/place/lumet", true,
                                    "/old/place/lumet"},
                      AutostartCase{"nothing ticked adds nothing", nullptr, false, nullptr}),
    caseName<AutostartCase>);

} // namespace
