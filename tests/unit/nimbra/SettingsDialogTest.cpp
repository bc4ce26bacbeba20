// SPDX-License-Identifier: GPL-3.0-or-later
// The settings dialog driven by clicks, against a real settings file and a
// real movie list in a throwaway folder.
#include "nimbra/AboutForm.h"
#include "nimbra/MainForm.h"
#include "nimbra/OptionsForm.h"
#include "nimbra/PasswordForm.h"
#include "platform/fake/FakeFileOpenDialog.h"
#include "platform/fake/FakeFolderBrowser.h"
#include "platform/fake/FakeMessageBox.h"
#include "platform/fake/FakeMountTable.h"
#include "platform/fake/FakeProgramLauncher.h"
#include "platform/fake/FakeShell.h"
#include "platform/x11/FileRegistryStorage.h"
#include "shared/Password.h"
#include "shared/SettingsKeys.h"
#include "support/CaseName.h"
#include "support/KillAtEachPut.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Waits for `dialog` to come up modally, then lets `answer` act on it as a
// user would. A dialog that never comes up, or that the answer leaves open,
// is closed, so that the test fails instead of hanging.
void whenShown(QDialog* dialog, const std::function<void()>& answer)
{
    // Both timers hang on `poll`, which is the parent of `givenUp` and the context of both
    // connections, so deleting `poll` ends everything at once. The timers need a running event
    // loop: a test calls this first and then makes the click that opens the dialog, and the answer
    // runs inside that click.
    auto* poll = new QTimer(qApp);
    auto* givenUp = new QTimer(poll);
    givenUp->setSingleShot(true);
    QObject::connect(givenUp, &QTimer::timeout, poll, [poll, dialog] {
        ADD_FAILURE() << "the dialog never came up";
        // Rejecting a dialog that is visible but was not the active modal one lets the waiting
        // click return.
        if (dialog->isVisible())
            dialog->reject();
        poll->deleteLater();
    });
    // Tried every 10 ms. Being visible is not enough: while another modal window is on top, the
    // dialog could not take the clicks, so the poll waits for the next round.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, dialog, answer] {
        if (!dialog->isVisible() || QApplication::activeModalWidget() != dialog)
            return;
        // Stopped before answering, so that events handled during the answer cannot start the same
        // answer a second time.
        poll->stop();
        answer();
        // An answer that ends early, for instance through a failed ASSERT inside its lambda,
        // returns to this point. The rejection then closes the dialog.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the dialog is still open";
            dialog->reject();
        }
        // deleteLater, because this code runs in a slot of `poll` itself. It also takes `givenUp`
        // along, so the time limit cannot report a failure after a good answer.
        poll->deleteLater();
    });
    poll->start(10);
    // 30000 ms is about 3000 rounds of the poll.
    givenUp->start(30000);
}

// Finds a widget by its Qt object name, so the names in the tests have to match those the forms
// set. ASSERT_NE needs a void function; EXPECT_NE records the failure and the null still goes back
// to the caller.
template <class T> T* child(QWidget* form, const char* name)
{
    T* found = form->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Looks for a QAbstractButton, the common base of push buttons and radio buttons, so one helper
// serves both kinds.
void click(QWidget* form, const char* name)
{
    QTest::mouseClick(child<QAbstractButton>(form, name), Qt::LeftButton);
}

// The real file, with a count of the replaces made through it.
class CountingStorage final : public IRegistryStorage
{
public:
    explicit CountingStorage(IRegistryStorage& inner) : m_inner(inner) {}
    std::optional<QByteArray> read() override { return m_inner.read(); }
    QString readError() const override { return m_inner.readError(); }
    bool modify(const Edit& edit) override
    {
        return m_inner.modify([&](const QByteArray& current) {
            auto replacement = edit(current);
            if (replacement)
                ++replaces;
            return replacement;
        });
    }
    QByteArray newestKeptCopy() override { return m_inner.newestKeptCopy(); }
    int replaces = 0;

private:
    IRegistryStorage& m_inner;
};

class SettingsDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QDir root(rootPath());
        m_dataDir = root.filePath(QStringLiteral("data/Lumet")) + QLatin1Char('/');
        m_listFile = m_dataDir + QStringLiteral("ScreenSaver.lit");
        m_settingsFile = root.filePath(QStringLiteral("config/registry.reg"));
        ASSERT_TRUE(QDir().mkpath(m_dataDir));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(m_settingsFile).path()));
        m_movies = {root.filePath(QStringLiteral("m/alpha.swf")),
                    root.filePath(QStringLiteral("m/beta.swf")),
                    root.filePath(QStringLiteral("m/gamma.swf"))};
    }

    // A step run in a process of its own works on its parent's files.
    QString rootPath() const { return qEnvironmentVariable("LUMET_STEP_ROOT", m_dir.path()); }

    // The program key with `values` (registry lines), after ApplicationDir
    // unless `withAppDir` is false.
    void writeSettings(const QByteArray& values, bool withAppDir = true)
    {
        // WriteOnly truncates, so each call replaces the whole settings file. A failed ASSERT here
        // leaves only this helper, not the test that called it.
        QFile file(m_settingsFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Lumet]\r\n");
        if (withAppDir)
            file.write("\"ApplicationDir\"=\"/opt/lumet/\"\r\n");
        // With empty `values` only a blank line follows, which gives a program key without further
        // settings.
        file.write(values + "\r\n");
    }

    // One UTF-8 path per line, each ended by CR LF. listBytes() builds the same form for
    // comparisons, so the two have to change together.
    void writeList(const QStringList& paths)
    {
        QFile file(m_listFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (const QString& path : paths)
            file.write(path.toUtf8() + "\r\n");
    }

    // The marker keeps a missing file apart from an empty one: a test that expects QByteArray()
    // passes for a file of length 0 and fails when the file is gone.
    QByteArray fileBytes(const QString& path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QByteArray listBytes(const QStringList& paths) const
    {
        QByteArray bytes;
        for (const QString& path : paths)
            bytes += path.toUtf8() + "\r\n";
        return bytes;
    }

    // Opens the key anew through the same storage object the dialog uses. An absent key or value
    // gives nullopt, which differs from a stored empty string; the password tests depend on that
    // difference.
    std::optional<QString> storedString(const QString& name)
    {
        TRegistry key(RegistryBackends{&m_storage, nullptr, nullptr});
        key.SetRootKey(RootKey::LocalMachine);
        if (!key.OpenKey(SettingsKeys::LumetKey, false) || !key.ValueExists(name))
            return std::nullopt;
        return key.ReadString(name);
    }

    // The integer counterpart of storedString(). Comparing its result with a plain number fails
    // when the value is absent, so no separate presence check is needed.
    std::optional<int> storedInteger(const QString& name)
    {
        TRegistry key(RegistryBackends{&m_storage, nullptr, nullptr});
        key.SetRootKey(RootKey::LocalMachine);
        if (!key.OpenKey(SettingsKeys::LumetKey, false) || !key.ValueExists(name))
            return std::nullopt;
        return key.ReadInteger(name);
    }

    // The dialog as the configure mode makes and starts it.
    std::unique_ptr<nimbra::TMainForm> startDialog()
    {
        nimbra::SettingsFormServices s;
        s.registry.storage = &m_counting;
        s.messages = &m_messages;
        s.openDialog = &m_openDialog;
        s.folderBrowser = &m_folderBrowser;
        s.shell = &m_shell;
        s.mounts = &m_mounts;
        s.optionsForm = &m_optionsForm;
        s.passwordForm = &m_passwordForm;
        s.aboutForm = &m_aboutForm;
        s.dataDir = m_dataDir;
        auto form = std::make_unique<nimbra::TMainForm>(s);
        form->FormCreate();
        if (!form->startRefused())
            form->show();
        return form;
    }

    QListWidget* listBox(nimbra::TMainForm* form) { return child<QListWidget>(form, "ListBox1"); }
    QString label1(nimbra::TMainForm* form) { return child<QLabel>(form, "Label1")->text(); }

    void clickEntry(nimbra::TMainForm* form, int row)
    {
        QListWidget* list = listBox(form);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    }

    QTemporaryDir m_dir;
    QString m_dataDir;
    QString m_listFile;
    QString m_settingsFile;
    QStringList m_movies;
    FileRegistryStorage m_storage{rootPath() + QStringLiteral("/config/registry.reg")};
    CountingStorage m_counting{m_storage};
    FakeMessageBox m_messages;
    FakeFileOpenDialog m_openDialog;
    FakeFolderBrowser m_folderBrowser;
    FakeShell m_shell;
    FakeMountTable m_mounts;
    FakeProgramLauncher m_launcher;
    nimbra::TPasswordForm m_passwordForm;
    nimbra::TOptionsForm m_optionsForm;
    nimbra::TAboutForm m_aboutForm{m_launcher};
};

// The stored movie is the middle one, so row 1 cannot come from a default of the first or last
// entry. Entries show the bare file name while the label shows the full path.
TEST_F(SettingsDialog, showsTheListWithTheCurrentMovieAndItsPath)
{
    writeSettings("\"ScreenSaverFile\"=\"" + m_movies[1].toUtf8() + "\"");
    writeList(m_movies);
    auto form = startDialog();

    EXPECT_EQ(form->windowTitle(), QStringLiteral("Nimbra "));
    QListWidget* list = listBox(form.get());
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("alpha.swf"));
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(label1(form.get()), m_movies[1]);
    EXPECT_EQ(list->sizeHintForRow(0), 20);

    // One click has to move the selection in the movie list object and the label together.
    clickEntry(form.get(), 2);
    EXPECT_EQ(form->movies().selectedIndex(), 2);
    EXPECT_EQ(label1(form.get()), m_movies[2]);
    EXPECT_TRUE(m_messages.shown.isEmpty()) << m_messages.shown.join(u'|').toStdString();
}

TEST_F(SettingsDialog, okStoresTheSelectionAndPlayModeThenTheList)
{
    writeSettings("\"ScreenSaverFile\"=\"" + m_movies[0].toUtf8() +
                  "\"\r\n\"ScreenPlayMode\"=dword:00000001");
    writeList(m_movies);
    auto form = startDialog();

    clickEntry(form.get(), 2);
    click(form.get(), "RadioPlayMode2");
    click(form.get(), "SpeedButtonRemove"); // gamma goes, beta is selected
    EXPECT_EQ(label1(form.get()), m_movies[1]);
    const int replacesBefore = m_counting.replaces;
    click(form.get(), "ButtonOk");
    EXPECT_EQ(m_counting.replaces, replacesBefore + 1) << "both values in one replace";

    EXPECT_EQ(form->result(), 1);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(storedString(SettingsKeys::ScreenSaverFile), m_movies[1]);
    EXPECT_EQ(storedInteger(SettingsKeys::ScreenPlayMode), 2);
    EXPECT_EQ(fileBytes(m_listFile), listBytes({m_movies[0], m_movies[1]}));
}

// OK as the test below has it killed, in a process of its own.
TEST_F(SettingsDialog, DISABLED_okWithAnotherMovieModeAndList)
{
    auto form = startDialog();
    clickEntry(form.get(), 2);
    click(form.get(), "RadioPlayMode2");
    click(form.get(), "SpeedButtonRemove"); // gamma goes, beta is selected
    click(form.get(), "ButtonOk");
    ASSERT_EQ(form->result(), 1);
}

TEST_F(SettingsDialog, okKilledAtAnyRenameStoresBothValuesOrNeitherAndTheListAfterThem)
{
    const int calls = killAtEachPut(
        QStringLiteral("SettingsDialog.DISABLED_okWithAnotherMovieModeAndList"), m_dir.path(), 20,
        [&] {
            writeSettings("\"ScreenSaverFile\"=\"" + m_movies[0].toUtf8() +
                          "\"\r\n\"ScreenPlayMode\"=dword:00000001");
            writeList(m_movies);
        },
        [&](bool finished) {
            const bool movie = storedString(SettingsKeys::ScreenSaverFile) == m_movies[1];
            const bool mode = storedInteger(SettingsKeys::ScreenPlayMode) == 2;
            const QByteArray list = fileBytes(m_listFile);
            const bool listAfter = list == listBytes({m_movies[0], m_movies[1]});
            EXPECT_EQ(movie, mode) << "one value stored without the other";
            EXPECT_TRUE(listAfter || list == listBytes(m_movies)) << list.constData();
            // nimbra writes the values, then the list.
            EXPECT_TRUE(!listAfter || movie);
            EXPECT_TRUE(!finished || (movie && mode && listAfter));
        });
    EXPECT_GE(calls, 2);
}

// An empty list has no selected path to store, so the old ScreenSaverFile stays. The list file
// itself is still written, with length 0.
TEST_F(SettingsDialog, okWithAClearedListKeepsTheStoredMovie)
{
    writeSettings("\"ScreenSaverFile\"=\"" + m_movies[0].toUtf8() + "\"");
    writeList(m_movies);
    auto form = startDialog();

    click(form.get(), "SpeedButtonClear");
    EXPECT_EQ(listBox(form.get())->count(), 0);
    EXPECT_TRUE(label1(form.get()).isEmpty());
    click(form.get(), "ButtonOk");

    EXPECT_EQ(storedString(SettingsKeys::ScreenSaverFile), m_movies[0]);
    EXPECT_EQ(fileBytes(m_listFile), QByteArray());
}

TEST_F(SettingsDialog, cancelWritesNeitherTheListNorTheSelection)
{
    writeSettings("\"ScreenSaverFile\"=\"" + m_movies[0].toUtf8() +
                  "\"\r\n\"ScreenPlayMode\"=dword:00000001");
    writeList(m_movies);
    // Taken before the dialog starts, so that a write during the start would show as well.
    // Comparing raw bytes also catches a rewrite that leaves the values equal.
    const QByteArray settingsBefore = fileBytes(m_settingsFile);
    auto form = startDialog();

    m_openDialog.answer = m_dir.filePath(QStringLiteral("n/delta.swf"));
    click(form.get(), "SpeedButtonAddFile");
    // Makes sure there is a change to discard: without the fourth entry the unchanged list file
    // would prove nothing.
    ASSERT_EQ(listBox(form.get())->count(), 4);
    click(form.get(), "RadioPlayMode3");
    click(form.get(), "ButtonCancel");

    EXPECT_EQ(form->result(), 2);
    EXPECT_EQ(fileBytes(m_settingsFile), settingsBefore);
    EXPECT_EQ(fileBytes(m_listFile), listBytes(m_movies));
}

// The failing list write must not undo or block the settings: the selection is stored, the result
// is still 1 and exactly one message appears.
TEST_F(SettingsDialog, aListThatCannotBeWrittenIsReportedAfterTheSettingsAreStored)
{
    writeSettings("");
    writeList(m_movies);
    auto form = startDialog();
    clickEntry(form.get(), 1);
    // A folder where the list file should be: the file cannot be replaced.
    ASSERT_TRUE(QFile::remove(m_listFile));
    // Swapped only after the start, because the dialog has to read the real list first.
    ASSERT_TRUE(QDir().mkpath(m_listFile));

    click(form.get(), "ButtonOk");

    EXPECT_EQ(form->result(), 1);
    EXPECT_EQ(storedString(SettingsKeys::ScreenSaverFile), m_movies[1]);
    ASSERT_EQ(m_messages.shown.size(), 1);
    EXPECT_EQ(m_messages.shown[0], QStringLiteral("Cannot create file %1.").arg(m_listFile));
}

// A missing list file is the normal first start and stays silent. A list that exists but cannot be
// read, as in aListThatCannotBeReadIsReportedAndNotWrittenOverByOk, gives a message instead.
TEST_F(SettingsDialog, aUserWithoutAListYetGetsAnEmptyListWithoutAMessage)
{
    writeSettings("\"ScreenPlayMode\"=dword:00000002");
    auto form = startDialog();

    EXPECT_TRUE(m_messages.shown.isEmpty());
    EXPECT_EQ(listBox(form.get())->count(), 0);
    EXPECT_TRUE(child<QRadioButton>(form.get(), "RadioPlayMode2")->isChecked());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(SettingsDialog, aListThatCannotBeReadIsReportedAndNotWrittenOverByOk)
{
    writeSettings("\"ScreenPlayMode\"=dword:00000002");
    // Something that exists where the list should be and cannot be read as one.
    ASSERT_TRUE(QDir().mkpath(m_listFile));
    auto form = startDialog();

    ASSERT_EQ(m_messages.shown.size(), 1);
    EXPECT_EQ(m_messages.shown[0], QStringLiteral("Cannot open file %1.").arg(m_listFile));
    EXPECT_EQ(listBox(form.get())->count(), 0);
    EXPECT_TRUE(child<QRadioButton>(form.get(), "RadioPlayMode2")->isChecked());

    click(form.get(), "RadioPlayMode3");
    click(form.get(), "ButtonOk");

    // An attempt to write would have failed on the folder and added a second message, "Cannot
    // create file". A count still at 1 shows that Ok left the list alone, while the play mode
    // below is stored as usual.
    EXPECT_EQ(m_messages.shown.size(), 1) << "the empty list was written over the old one";
    EXPECT_TRUE(QFileInfo(m_listFile).isDir());
    EXPECT_EQ(storedInteger(SettingsKeys::ScreenPlayMode), 3);
}

// The refusal depends on the missing ApplicationDir alone: the play mode and the list are both
// present and valid.
TEST_F(SettingsDialog, withoutApplicationDirItWarnsAndWritesNothing)
{
    writeSettings("\"ScreenPlayMode\"=dword:00000002", /*withAppDir=*/false);
    writeList(m_movies);
    const QByteArray settingsBefore = fileBytes(m_settingsFile);
    auto form = startDialog();

    EXPECT_TRUE(form->startRefused());
    EXPECT_FALSE(form->isVisible());
    ASSERT_EQ(m_messages.shown.size(), 1);
    EXPECT_EQ(m_messages.captions, QStringList{QStringLiteral("Error")});
    EXPECT_EQ(m_messages.shown[0],
              QStringLiteral("You can't start Nimbra unless you run Lumet once at least."));
    // Run before the files are compared, so that a write made while closing down would be noticed
    // too.
    form->FormDestroy();
    EXPECT_EQ(fileBytes(m_settingsFile), settingsBefore);
    EXPECT_EQ(fileBytes(m_listFile), listBytes(m_movies));
}

TEST_F(SettingsDialog, aSettingsFileThatCannotBeReadIsNamedInsteadOfTheLumetWarning)
{
    writeList(m_movies);
    ASSERT_TRUE(QDir().mkpath(m_settingsFile)); // a folder in the file's place
    auto form = startDialog();

    EXPECT_TRUE(form->startRefused());
    EXPECT_EQ(m_messages.shown, QStringList{QStringLiteral("Cannot open file ") + m_settingsFile +
                                            QStringLiteral(". Is a directory.")});
    form->FormDestroy();
    EXPECT_TRUE(QFileInfo(m_settingsFile).isDir());
    EXPECT_TRUE(QDir(m_settingsFile).isEmpty());
    EXPECT_EQ(fileBytes(m_listFile), listBytes(m_movies));
}

// A number stands where text belongs and text where a number belongs. Each bad value gives its own
// message, in the order of reading, and the start goes on.
TEST_F(SettingsDialog, aWrongTypedValueIsNamedAndItsDefaultUsed)
{
    writeSettings("\"ScreenSaverFile\"=dword:00000001\r\n\"ScreenPlayCount\"=\"many\"\r\n"
                  "\"ScreenPlayMode\"=dword:00000002");
    writeList(m_movies);
    auto form = startDialog();

    EXPECT_EQ(m_messages.shown,
              (QStringList{QStringLiteral("Invalid data type for 'ScreenSaverFile'."),
                           QStringLiteral("Invalid data type for 'ScreenPlayCount'.")}));
    // Usable: the list with its first entry, the values read after the bad
    // ones, and the options with the default play counter.
    EXPECT_EQ(listBox(form.get())->currentRow(), 0);
    EXPECT_TRUE(child<QRadioButton>(form.get(), "RadioPlayMode2")->isChecked());
    // The play counter is not visible in the main dialog, so its default is checked in the options
    // dialog: RadioPlayCount2 is the choice when no usable value was read.
    whenShown(&m_optionsForm, [this] {
        EXPECT_TRUE(m_optionsForm.RadioPlayCount2()->isChecked());
        click(&m_optionsForm, "ButtonCancel");
    });
    click(form.get(), "ButtonOptions");
}

// `checked` is the object name of the radio button expected after the start; `storedByOk` is the
// number Ok writes without any further click.
struct PlayModeCase
{
    const char* what;
    QByteArray stored; // registry line, or empty
    const char* checked;
    int storedByOk;
};

class SettingsPlayMode : public SettingsDialog, public ::testing::WithParamInterface<PlayModeCase>
{
};

// Ok writes the mode of the checked button, not the number that was read, so an absent or unknown
// value is replaced by a known one.
TEST_P(SettingsPlayMode, showsTheStoredModeAndOkStoresWhatIsShown)
{
    writeSettings(GetParam().stored);
    writeList(m_movies);
    auto form = startDialog();

    EXPECT_TRUE(child<QRadioButton>(form.get(), GetParam().checked)->isChecked());
    click(form.get(), "ButtonOk");
    EXPECT_EQ(storedInteger(SettingsKeys::ScreenPlayMode), GetParam().storedByOk);
}

// Absent shows mode 1 and Ok stores 1 where nothing was before. The unknown 7 falls to
// RadioPlayMode3, so Ok turns it into 3.
INSTANTIATE_TEST_SUITE_P(
    Values, SettingsPlayMode,
    ::testing::Values(
        PlayModeCase{"absent", "", "RadioPlayMode1", 1},
        PlayModeCase{"random", "\"ScreenPlayMode\"=dword:00000002", "RadioPlayMode2", 2},
        PlayModeCase{"assigned", "\"ScreenPlayMode\"=dword:00000003", "RadioPlayMode3", 3},
        PlayModeCase{"unknown", "\"ScreenPlayMode\"=dword:00000007", "RadioPlayMode3", 3}),
    caseName<PlayModeCase>);

// `restoreKeyOnly` and `playOne` each tell which button of a pair is checked: true for the first,
// false for the second. `minutes` is the number shown, which is expected even while the field is
// disabled.
struct OptionsCase
{
    const char* what;
    QByteArray stored;
    bool restoreKeyOnly;
    bool playOne;
    int minutes;
};

class SettingsOptions : public SettingsDialog, public ::testing::WithParamInterface<OptionsCase>
{
};

// The stored minutes are shown in either mode, but the field and its label are enabled only with
// RadioPlayCount2.
TEST_P(SettingsOptions, openWithTheStoredValuesAndTheMinutesOnlyForMulti)
{
    writeSettings(GetParam().stored);
    writeList(m_movies);
    auto form = startDialog();

    whenShown(&m_optionsForm, [this] {
        EXPECT_EQ(m_optionsForm.RadioRestore1()->isChecked(), GetParam().restoreKeyOnly);
        EXPECT_EQ(m_optionsForm.RadioRestore2()->isChecked(), !GetParam().restoreKeyOnly);
        EXPECT_EQ(m_optionsForm.RadioPlayCount1()->isChecked(), GetParam().playOne);
        EXPECT_EQ(m_optionsForm.RadioPlayCount2()->isChecked(), !GetParam().playOne);
        EXPECT_EQ(m_optionsForm.UpDown1()->value(), GetParam().minutes);
        EXPECT_EQ(m_optionsForm.UpDown1()->isEnabled(), !GetParam().playOne);
        EXPECT_EQ(child<QLabel>(&m_optionsForm, "Label1")->isEnabled(), !GetParam().playOne);
        click(&m_optionsForm, "ButtonCancel");
    });
    click(form.get(), "ButtonOptions");
}

// Dwords are hexadecimal: 00000032 is 50, which is limited to 10, and 0 is raised to 1. In the two
// pairs only a stored 1 selects the first button, so 0 and 5 both act as 2. Absent values give
// restore 1, play count 2 and 2 minutes.
INSTANTIATE_TEST_SUITE_P(
    Values, SettingsOptions,
    ::testing::Values(
        OptionsCase{"absent", "", true, false, 2},
        OptionsCase{"stored",
                    "\"ScreenRestore\"=dword:00000002\r\n"
                    "\"ScreenPlayCount\"=dword:00000001\r\n"
                    "\"ScreenPlayTime\"=dword:00000007",
                    false, true, 7},
        OptionsCase{"other_values_act_as_2",
                    "\"ScreenRestore\"=dword:00000000\r\n\"ScreenPlayCount\"=dword:00000005", false,
                    false, 2},
        OptionsCase{"minutes_above_range", "\"ScreenPlayTime\"=dword:00000032", true, false, 10},
        OptionsCase{"minutes_below_range", "\"ScreenPlayTime\"=dword:00000000", true, false, 1}),
    caseName<OptionsCase>);

TEST_F(SettingsDialog, optionsAreStoredAtOnceAndOutliveCancel)
{
    writeSettings("\"ScreenPlayMode\"=dword:00000001");
    writeList(m_movies);
    auto form = startDialog();

    whenShown(&m_optionsForm, [this] {
        click(&m_optionsForm, "RadioRestore2");
        click(&m_optionsForm, "RadioPlayCount1");
        EXPECT_FALSE(m_optionsForm.UpDown1()->isEnabled());
        click(&m_optionsForm, "RadioPlayCount2");
        ASSERT_TRUE(m_optionsForm.UpDown1()->isEnabled());
        m_optionsForm.UpDown1()->setFocus();
        QTest::keyClick(m_optionsForm.UpDown1(), Qt::Key_Up);
        QTest::keyClick(m_optionsForm.UpDown1(), Qt::Key_Up);
        click(&m_optionsForm, "ButtonOk");
    });
    const int replacesBefore = m_counting.replaces;
    click(form.get(), "ButtonOptions");
    EXPECT_EQ(m_counting.replaces, replacesBefore + 1) << "the three values in one replace";
    EXPECT_EQ(storedInteger(SettingsKeys::ScreenRestore), 2);
    EXPECT_EQ(storedInteger(SettingsKeys::ScreenPlayCount), 2);
    EXPECT_EQ(storedInteger(SettingsKeys::ScreenPlayTime), 4);

    // The edited copies show at the next opening; Cancel there stores nothing.
    whenShown(&m_optionsForm, [this] {
        EXPECT_TRUE(m_optionsForm.RadioRestore2()->isChecked());
        EXPECT_EQ(m_optionsForm.UpDown1()->value(), 4);
        click(&m_optionsForm, "RadioRestore1");
        click(&m_optionsForm, "ButtonCancel");
    });
    click(form.get(), "ButtonOptions");
    click(form.get(), "RadioPlayMode2");
    click(form.get(), "ButtonCancel");

    EXPECT_EQ(storedInteger(SettingsKeys::ScreenRestore), 2);
    EXPECT_EQ(storedInteger(SettingsKeys::ScreenPlayTime), 4);
    EXPECT_EQ(storedInteger(SettingsKeys::ScreenPlayMode), 1);
}

// Options OK as the test below has it killed, in a process of its own: each
// of the three values changed from what that test stores before.
TEST_F(SettingsDialog, DISABLED_optionsOkWithEveryValueChanged)
{
    auto form = startDialog();
    whenShown(&m_optionsForm, [this] {
        click(&m_optionsForm, "RadioRestore2");
        m_optionsForm.UpDown1()->setValue(8);
        click(&m_optionsForm, "RadioPlayCount1");
        click(&m_optionsForm, "ButtonOk");
    });
    click(form.get(), "ButtonOptions");
    ASSERT_EQ(storedInteger(SettingsKeys::ScreenPlayTime), 8);
}

TEST_F(SettingsDialog, optionsOkKilledAtAnyRenameStoresTheThreeValuesOrNone)
{
    const QByteArray before = "\"ScreenRestore\"=dword:00000001\r\n"
                              "\"ScreenPlayCount\"=dword:00000002\r\n"
                              "\"ScreenPlayTime\"=dword:00000005\r\n"
                              "\"ScreenPlayMode\"=dword:00000003";
    const int calls = killAtEachPut(
        QStringLiteral("SettingsDialog.DISABLED_optionsOkWithEveryValueChanged"), m_dir.path(), 20,
        [&] {
            writeSettings(before);
            writeList(m_movies);
        },
        [&](bool finished) {
            const auto restore = storedInteger(SettingsKeys::ScreenRestore);
            const auto count = storedInteger(SettingsKeys::ScreenPlayCount);
            const auto minutes = storedInteger(SettingsKeys::ScreenPlayTime);
            const bool none = restore == 1 && count == 2 && minutes == 5;
            const bool all = restore == 2 && count == 1 && minutes == 8;
            EXPECT_TRUE(none || all) << "restore " << restore.value_or(-1) << ", count "
                                     << count.value_or(-1) << ", minutes " << minutes.value_or(-1);
            EXPECT_TRUE(all || !finished);
            // The rest of the file is whole, and the list is not written.
            EXPECT_EQ(storedInteger(SettingsKeys::ScreenPlayMode), 3);
            EXPECT_EQ(storedString(QStringLiteral("ApplicationDir")),
                      QStringLiteral("/opt/lumet/"));
            EXPECT_EQ(fileBytes(m_listFile), listBytes(m_movies));
        });
    EXPECT_GE(calls, 1);
}

// Empty means the value is still present and holds an empty string; the test requires a value in
// all three outcomes.
enum class Stored
{
    Unchanged,
    Empty,
    DigestOfEntry,
};

// `entry` and `again` are typed into the two fields before `button` is clicked. `mismatch` says
// whether the message about differing entries is expected.
struct PasswordCase
{
    const char* what;
    const char* entry;
    const char* again;
    const char* button;
    Stored stored;
    bool mismatch;
};

class SettingsPassword : public SettingsDialog, public ::testing::WithParamInterface<PasswordCase>
{
};

TEST_P(SettingsPassword, isStoredAtOnceAsTheButtonSays)
{
    writeSettings("\"ScreenPassword\"=\"old\"");
    writeList(m_movies);
    auto form = startDialog();
    // Left over from an earlier opening: never shown again.
    m_passwordForm.Edit1()->setText(QStringLiteral("left over"));

    const PasswordCase& c = GetParam();
    // `c` is captured by reference, which works because the answer runs during the click below,
    // while the reference is still in scope.
    whenShown(&m_passwordForm, [this, &c] {
        EXPECT_TRUE(m_passwordForm.Edit1()->text().isEmpty());
        EXPECT_TRUE(m_passwordForm.Edit2()->text().isEmpty());
        EXPECT_EQ(m_passwordForm.Edit1()->echoMode(), QLineEdit::Password);
        QTest::keyClicks(m_passwordForm.Edit1(), QString::fromUtf8(c.entry));
        QTest::keyClicks(m_passwordForm.Edit2(), QString::fromUtf8(c.again));
        click(&m_passwordForm, c.button);
    });
    click(form.get(), "ButtonPassword");

    const std::optional<QString> stored = storedString(SettingsKeys::ScreenPassword);
    ASSERT_TRUE(stored.has_value());
    switch (c.stored) {
    case Stored::Unchanged:
        EXPECT_EQ(*stored, QStringLiteral("old"));
        break;
    case Stored::Empty:
        EXPECT_EQ(*stored, QString());
        break;
    case Stored::DigestOfEntry:
        // The stored text must have the digest form, match what was typed and no longer match the
        // former value, so neither a plain copy nor a leftover would pass.
        EXPECT_TRUE(IsPasswordDigest(*stored));
        EXPECT_TRUE(PasswordMatches(QString::fromUtf8(c.entry), *stored));
        EXPECT_FALSE(PasswordMatches(QStringLiteral("old"), *stored));
        break;
    }
    EXPECT_EQ(m_messages.shown,
              c.mismatch ? QStringList{QStringLiteral("Your password entries did not match.")}
                         : QStringList{});
    // The fields are emptied again after the dialog closes, whichever button closed it.
    EXPECT_TRUE(m_passwordForm.Edit1()->text().isEmpty());

    // Cancel of the main dialog does not take it back.
    click(form.get(), "ButtonCancel");
    EXPECT_EQ(storedString(SettingsKeys::ScreenPassword), stored);
}

// "Secret" and "secret" count as different, so case matters and the old value stays. Two empty
// entries store an empty string, not a digest of one. Clear ignores the differing texts without a
// message, and Cancel ignores even equal ones.
INSTANTIATE_TEST_SUITE_P(
    Buttons, SettingsPassword,
    ::testing::Values(
        PasswordCase{"ok_same", "s3cret", "s3cret", "ButtonOk", Stored::DigestOfEntry, false},
        PasswordCase{"ok_differing_case", "Secret", "secret", "ButtonOk", Stored::Unchanged, true},
        PasswordCase{"ok_both_empty", "", "", "ButtonOk", Stored::Empty, false},
        PasswordCase{"clear_with_text", "abc", "xyz", "ButtonClear", Stored::Empty, false},
        PasswordCase{"cancel", "abc", "abc", "ButtonCancel", Stored::Unchanged, false}),
    caseName<PasswordCase>);

// Every writer of the dialog in one opening, on values lumet wrote in its
// own order and range: the bytes are the shared file format, so they must
// not drift with the code that writes them. lumet's 50 minutes are more than
// this dialog offers: OK of its options stores what it showed.
TEST_F(SettingsDialog, everyWriterOfOneOpeningLeavesTheFileByteForByte)
{
    writeSettings("\"LumetFile\"=\"/l/a.swf\"\r\n"
                  "\"ScreenPlayTime\"=dword:00000032\r\n"
                  "\"ScreenPassword\"=\"old\"\r\n"
                  "\"ScreenSaverFile\"=\"" +
                  m_movies[0].toUtf8() + "\"");
    writeList(m_movies);
    auto form = startDialog();

    whenShown(&m_passwordForm, [this] { click(&m_passwordForm, "ButtonClear"); });
    click(form.get(), "ButtonPassword");
    whenShown(&m_optionsForm, [this] {
        EXPECT_EQ(m_optionsForm.UpDown1()->value(), 10);
        click(&m_optionsForm, "ButtonOk");
    });
    click(form.get(), "ButtonOptions");
    clickEntry(form.get(), 1);
    click(form.get(), "ButtonOk");

    const QByteArray expected = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Lumet]\r\n"
                                "\"ApplicationDir\"=\"/opt/lumet/\"\r\n"
                                "\"LumetFile\"=\"/l/a.swf\"\r\n"
                                "\"ScreenPlayTime\"=dword:0000000a\r\n"
                                "\"ScreenPassword\"=\"\"\r\n"
                                "\"ScreenSaverFile\"=\"" +
                                m_movies[1].toUtf8() +
                                "\"\r\n"
                                "\"ScreenRestore\"=dword:00000001\r\n"
                                "\"ScreenPlayCount\"=dword:00000002\r\n"
                                "\"ScreenPlayMode\"=dword:00000001\r\n"
                                "\r\n";
    EXPECT_EQ(fileBytes(m_settingsFile).toStdString(), expected.toStdString());
    EXPECT_TRUE(m_messages.shown.isEmpty())
        << m_messages.shown.join(QLatin1Char('|')).toStdString();
}

// The movie chooser opens where the selected movie lies; with an empty
// list, or a selected movie whose folder has gone, at home rather than in
// the program's working folder.
TEST_F(SettingsDialog, theMovieDialogOpensWhereTheSelectedMovieLiesElseAtHome)
{
    writeSettings("");
    writeList({});
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("n"))));
    auto form = startDialog();
    m_openDialog.answer = m_dir.filePath(QStringLiteral("n/ALPHA2.SWF"));
    click(form.get(), "SpeedButtonAddFile");
    click(form.get(), "SpeedButtonAddFile");
    writeList({QStringLiteral("/gone/away.swf")});
    form = startDialog();
    click(form.get(), "SpeedButtonAddFile");
    EXPECT_EQ(
        m_openDialog.folders,
        QStringList({QDir::homePath(), m_dir.filePath(QStringLiteral("n")), QDir::homePath()}));
}

// Each list button is checked against the label: an added file becomes the selection, an added
// folder leaves it, and a removal moves it to a remaining entry.
TEST_F(SettingsDialog, listButtonsKeepThePathLabelInStep)
{
    writeSettings("");
    writeList({m_movies[1]});
    auto form = startDialog();

    // The upper-case extension has to be accepted like .swf; notes.txt below is turned down and
    // the count stays at 2.
    m_openDialog.answer = m_dir.filePath(QStringLiteral("n/ALPHA2.SWF"));
    click(form.get(), "SpeedButtonAddFile");
    EXPECT_EQ(m_openDialog.filters,
              QStringList{QStringLiteral("Flash movie(*.swf)|*.swf|Any file(*.*)|*.*")});
    EXPECT_EQ(label1(form.get()), m_openDialog.answer);
    EXPECT_EQ(listBox(form.get())->item(listBox(form.get())->currentRow())->text(),
              QStringLiteral("ALPHA2.SWF"));

    m_openDialog.answer = m_dir.filePath(QStringLiteral("n/notes.txt"));
    click(form.get(), "SpeedButtonAddFile");
    EXPECT_EQ(listBox(form.get())->count(), 2);

    // A folder tree: the selection stays, the path with it.
    const QString folder = m_dir.filePath(QStringLiteral("tree"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub")));
    // The temporary QFile closes at the end of the statement and leaves an empty file. It lies one
    // level down, so it is found only if the search enters subfolders.
    QFile(folder + QStringLiteral("/sub/zeta.swf")).open(QIODevice::WriteOnly);
    m_folderBrowser.answer = folder;
    click(form.get(), "SpeedButtonAddDir");
    EXPECT_EQ(listBox(form.get())->count(), 3);
    EXPECT_EQ(label1(form.get()), m_dir.filePath(QStringLiteral("n/ALPHA2.SWF")));

    click(form.get(), "SpeedButtonRemove");
    // Compared with the list's own selection, because which entry follows a removal is not the
    // point here, only that the label agrees and is not empty.
    EXPECT_EQ(label1(form.get()), form->movies().SelectedPath());
    EXPECT_FALSE(label1(form.get()).isEmpty());

    // A double click opens the movie in the desktop's viewer; the dialog stays.
    QListWidget* list = listBox(form.get());
    const QPoint at = list->visualItemRect(list->item(0)).center();
    // A real double click begins with a single one, so that is sent first. Exactly one opened
    // document shows that the single click opens nothing by itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(m_shell.openedDocuments, QStringList{form->movies().paths().at(0)});
    EXPECT_TRUE(m_shell.opened.isEmpty());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(SettingsDialog, aboutShowsTheProductAndOpensTheMakersSite)
{
    writeSettings("");
    writeList(m_movies);
    auto form = startDialog();

    whenShown(&m_aboutForm, [this] {
        EXPECT_EQ(m_aboutForm.windowTitle(), QStringLiteral("About"));
        EXPECT_EQ(child<QLabel>(&m_aboutForm, "ProductName")->text(), QStringLiteral("Nimbra "));
        EXPECT_EQ(child<QLabel>(&m_aboutForm, "Version")->text(), QStringLiteral("Version: 1.2"));
        QTest::mouseClick(child<QLabel>(&m_aboutForm, "Label5"), Qt::LeftButton);
        click(&m_aboutForm, "OKButton");
    });
    click(form.get(), "ButtonAbout");
    EXPECT_EQ(m_launcher.openedUrls, QList<QUrl>{nimbra::TAboutForm::makerAddress()});
}

// What the user reads in the dialogs it opens: whole captions, the program's
// own icon.
TEST_F(SettingsDialog, theOptionsCaptionsReadWholeAndTheAboutBoxShowsTheProgramsIcon)
{
    m_optionsForm.show();
    for (QRadioButton* choice : m_optionsForm.findChildren<QRadioButton*>())
        EXPECT_GE(choice->width(), choice->sizeHint().width())
            << choice->text().toStdString() << " is clipped: " << choice->width() << " < "
            << choice->sizeHint().width();
    m_optionsForm.hide();

    m_aboutForm.show();
    const QPixmap shown = child<QLabel>(&m_aboutForm, "ProgramIcon")->pixmap();
    ASSERT_EQ(shown.size(), QSize(48, 48));
    // The icon the desktop entry installs, rendered at the same size.
    QImage expected(48, 48, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    QSvgRenderer svg(QStringLiteral(LUMET_SOURCE_DIR "/packaging/icons/nimbra.svg"));
    ASSERT_TRUE(svg.isValid());
    QPainter painter(&expected);
    svg.render(&painter);
    painter.end();
    const QImage actual = shown.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int differing = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            const QRgb a = actual.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            differing += std::abs(qRed(a) - qRed(b)) > 24 || std::abs(qGreen(a) - qGreen(b)) > 24 ||
                         std::abs(qBlue(a) - qBlue(b)) > 24 || std::abs(qAlpha(a) - qAlpha(b)) > 24;
        }
    EXPECT_LT(differing, 48 * 48 / 50) << "not the program's icon";
    m_aboutForm.hide();
}

} // namespace
