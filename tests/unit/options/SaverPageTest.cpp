// SPDX-License-Identifier: GPL-3.0-or-later
// The "Screen Savers" page: the movie list editor, the play settings and the
// password dialog, which stores the password at once.
#include "OptionsFixture.h"
#include "lumet/options/UpDown.h"
#include "shared/Password.h"
#include "support/CaseName.h"
#include "support/ModalAnswer.h"
#include "ui_PasswordForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QToolButton>

namespace {

class SaverPageTest : public OptionsFixture
{
protected:
    std::unique_ptr<lumet::TOptionsForm> openOnPage()
    {
        auto form = open();
        showPage(*form, OptionsControls(*form).TabSheet2);
        return form;
    }

    QStringList listed(lumet::TOptionsForm& form)
    {
        QStringList names;
        for (int i = 0; i < OptionsControls(form).ListBoxSavers->count(); ++i)
            names.append(OptionsControls(form).ListBoxSavers->item(i)->text());
        return names;
    }

    // Reads the store through a key of its own, not through the form. The result is nullopt when
    // the key or the value is absent and an empty string when the value exists without text, a
    // difference the cleared list test depends on.
    std::optional<QString> storedString(const QString& name)
    {
        TRegistry key(RegistryBackends{storage.get(), nullptr, nullptr});
        key.SetRootKey(RootKey::LocalMachine);
        if (!key.OpenKey(SettingsKeys::LumetKey, false) || !key.ValueExists(name))
            return std::nullopt;
        return key.ReadString(name);
    }
};

// The movie chooser opens at home first, then where the movie chosen last
// lies, also at the next showing of the dialog.
TEST_F(SaverPageTest, theMovieDialogOpensAtHomeThenWhereTheLastMovieLay)
{
    const QString movie = m_dir.filePath(QStringLiteral("movies/a.swf"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(movie).path()));
    writeFile(movie, "FWS");
    auto form = openOnPage();
    openDialog.answer = movie;
    click(OptionsControls(*form).ButtonAddScreenFile);
    click(OptionsControls(*form).OkButton);
    form->show();
    showPage(*form, OptionsControls(*form).TabSheet2);
    openDialog.answer.clear();
    click(OptionsControls(*form).ButtonAddScreenFile);
    EXPECT_EQ(openDialog.folders, QStringList({QDir::homePath(), QFileInfo(movie).path()}));
}

TEST_F(SaverPageTest, theListButtonsEditTheListAndOnlyOkSavesIt)
{
    writeFile(movieListPath(), "/m/b.swf\r\n/m/d.swf\r\n");
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("more/sub"))));
    writeFile(m_dir.filePath(QStringLiteral("more/sub/c.swf")), "FWS");
    writeFile(m_dir.filePath(QStringLiteral("more/a.SWF")), "FWS");
    writeFile(m_dir.filePath(QStringLiteral("more/notes.txt")), "x");
    auto form = openOnPage();
    const OptionsControls ui(*form);
    EXPECT_EQ(ui.ButtonAddScreenFile->toolTip(), QStringLiteral("Add flash movie"));

    // A movie file goes to its name position and is selected; anything else
    // is ignored.
    openDialog.answer = QStringLiteral("/x/c.swf");
    click(ui.ButtonAddScreenFile);
    EXPECT_EQ(openDialog.filters.first(),
              QStringLiteral("swf Files(*.swf)|*.swf|Any Files(*.*)|*.*"));
    openDialog.answer = QStringLiteral("/x/readme.txt");
    click(ui.ButtonAddScreenFile);
    EXPECT_EQ(listed(*form), (QStringList{"b.swf", "c.swf", "d.swf"}));
    EXPECT_EQ(ui.ListBoxSavers->currentRow(), 1);

    // A folder tree adds its movies without moving the selection.
    folderBrowser.answer = m_dir.filePath(QStringLiteral("more"));
    click(ui.ButtonAddScreenDir);
    EXPECT_EQ(folderBrowser.titles, QStringList{QStringLiteral("Please select flash folder ...")});
    EXPECT_EQ(listed(*form), (QStringList{"a.SWF", "b.swf", "c.swf", "c.swf", "d.swf"}));
    EXPECT_EQ(form->movies().SelectedPath(), QStringLiteral("/x/c.swf"));

    // The user picks an entry in the list; Remove takes that one.
    ui.ListBoxSavers->setCurrentRow(0);
    click(ui.SpeedRemoveScreenFile);
    EXPECT_EQ(listed(*form), (QStringList{"b.swf", "c.swf", "c.swf", "d.swf"}));
    EXPECT_EQ(ui.ListBoxSavers->currentRow(), 0);
    EXPECT_EQ(readFile(movieListPath()), QByteArray("/m/b.swf\r\n/m/d.swf\r\n"));

    click(ui.OkButton);
    EXPECT_EQ(readFile(movieListPath()),
              "/m/b.swf\r\n/x/c.swf\r\n" +
                  m_dir.filePath(QStringLiteral("more/sub/c.swf")).toUtf8() + "\r\n/m/d.swf\r\n");
    EXPECT_EQ(storedString(SettingsKeys::ScreenSaverFile), QStringLiteral("/m/b.swf"));
}

TEST_F(SaverPageTest, clearedListSavesAnEmptyFileAndNoCurrentMovie)
{
    writeSettings("\"ScreenSaverFile\"=\"/m/b.swf\"\r\n");
    writeFile(movieListPath(), "/m/a.swf\r\n/m/b.swf\r\n");
    auto form = openOnPage();
    click(OptionsControls(*form).ButtonClearScreen);
    EXPECT_EQ(OptionsControls(*form).ListBoxSavers->count(), 0);
    click(OptionsControls(*form).OkButton);
    EXPECT_EQ(readFile(movieListPath()), QByteArray());
    EXPECT_EQ(storedString(SettingsKeys::ScreenSaverFile), QString());
}

TEST_F(SaverPageTest, aDoubleClickOpensTheSelectedMovieAsADocument)
{
    writeFile(movieListPath(), "/m/a.swf\r\n/m/b.swf\r\n");
    auto form = openOnPage();
    QListWidget* list = OptionsControls(*form).ListBoxSavers;
    const QPoint at = list->visualItemRect(list->item(1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(shell.openedDocuments, QStringList{QStringLiteral("/m/b.swf")});
}

TEST_F(SaverPageTest, oneMovieEachTimeGreysTheMinutesAndOkStillStoresThem)
{
    writeSettings("\"ScreenPlayCount\"=dword:00000002\r\n\"ScreenPlayTime\"=dword:00000007\r\n");
    auto form = openOnPage();
    const OptionsControls ui(*form);
    auto* up = ui.UpDownScreenSaverTime->findChild<QToolButton*>(QStringLiteral("up"));
    const QList<QWidget*> minutes{ui.EditScreenSaverTime, ui.UpDownScreenSaverTime, ui.Label1,
                                  ui.Label2};
    for (QWidget* control : minutes)
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(ui.EditScreenSaverTime->text(), QStringLiteral("8"));

    click(ui.RadioPlayCount1);
    for (QWidget* control : minutes)
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(ui.EditScreenSaverTime->text(), QStringLiteral("8")) << "the arrows do nothing";
    EXPECT_TRUE(ui.EditScreenSaverTime->isReadOnly());

    click(ui.OkButton);
    TRegistry key(RegistryBackends{storage.get(), nullptr, nullptr});
    key.SetRootKey(RootKey::LocalMachine);
    ASSERT_TRUE(key.OpenKey(SettingsKeys::LumetKey, false));
    EXPECT_EQ(key.ReadInteger(SettingsKeys::ScreenPlayCount), 1);
    EXPECT_EQ(key.ReadInteger(SettingsKeys::ScreenPlayTime), 8);
}

TEST_F(SaverPageTest, theSpinnerStopsAtZeroAndAtAHundred)
{
    writeSettings("\"ScreenPlayCount\"=dword:00000002\r\n\"ScreenPlayTime\"=dword:00000001\r\n");
    auto form = openOnPage();
    UpDown* spinner = OptionsControls(*form).UpDownScreenSaverTime;
    auto* down = spinner->findChild<QToolButton*>(QStringLiteral("down"));
    auto* up = spinner->findChild<QToolButton*>(QStringLiteral("up"));
    QTest::mouseClick(down, Qt::LeftButton);
    QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_EQ(OptionsControls(*form).EditScreenSaverTime->text(), QStringLiteral("0"));
    spinner->setPosition(99);
    QTest::mouseClick(up, Qt::LeftButton);
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(OptionsControls(*form).EditScreenSaverTime->text(), QStringLiteral("100"));
}

TEST_F(SaverPageTest, everyChoiceOnThePageReadsWhole)
{
    auto form = openOnPage();
    const QList<QRadioButton*> choices =
        OptionsControls(*form).TabSheet2->findChildren<QRadioButton*>();
    ASSERT_FALSE(choices.isEmpty());
    for (QRadioButton* choice : choices)
        EXPECT_GE(choice->width(), choice->sizeHint().width())
            << choice->text().toStdString() << " is clipped: " << choice->width() << " < "
            << choice->sizeHint().width();
}

TEST_F(SaverPageTest, theArrowKeysInTheMinutesBoxStepTheMinutesWithinTheRange)
{
    writeSettings("\"ScreenPlayCount\"=dword:00000002\r\n\"ScreenPlayTime\"=dword:00000001\r\n");
    auto form = openOnPage();
    QLineEdit* box = OptionsControls(*form).EditScreenSaverTime;
    QTest::keyClick(box, Qt::Key_Up);
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(box->text(), QStringLiteral("3"));
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->text(), QStringLiteral("0")) << "no wrapping below zero";
    EXPECT_EQ(OptionsControls(*form).UpDownScreenSaverTime->position(), 0);
    // Greyed out with "Play one each time", the keys change nothing.
    click(OptionsControls(*form).RadioPlayCount1);
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(box->text(), QStringLiteral("0"));
}

// The password dialog answered by the user; what is stored afterwards.
enum class Stored
{
    // The whole settings file is compared byte for byte, so touching any other value fails as
    // well.
    Unchanged,
    // An absent value and an empty one both count as empty here.
    Empty,
    DigestOfFirstBox,
};

// One answer to the dialog: the texts typed into the two boxes, the control that ends it, and the
// stored result and message expected afterwards.
struct PasswordCase
{
    const char* what;
    const char* first;
    const char* second;
    const char* button; // "ButtonClear", "ButtonOk", "ButtonCancel", or "close box"
    Stored stored;
    const char* message; // nullptr: none
};

// The parameter comes in through WithParamInterface because the fixture is already a gtest Test;
// TestWithParam would add a second Test base.
class PasswordTest : public SaverPageTest, public ::testing::WithParamInterface<PasswordCase>
{
};

TEST_P(PasswordTest, thePasswordIsStoredAtOnce)
{
    const PasswordCase& c = GetParam();
    const QByteArray before = "\"ScreenPassword\"=\"old secret\"\r\n";
    writeSettings(before);
    auto form = openOnPage();

    bool boxesWereEmpty = false;
    whenModalShows<lumet::TPasswordForm>([&](lumet::TPasswordForm* dialog) {
        boxesWereEmpty =
            dialog->ui().Edit1->text().isEmpty() && dialog->ui().Edit2->text().isEmpty();
        QTest::keyClicks(dialog->ui().Edit1, QString::fromUtf8(c.first));
        QTest::keyClicks(dialog->ui().Edit2, QString::fromUtf8(c.second));
        // Enter and Escape do not end it.
        QTest::keyClick(dialog->ui().Edit2, Qt::Key_Return);
        QTest::keyClick(dialog->ui().Edit2, Qt::Key_Escape);
        EXPECT_TRUE(dialog->isVisible());
        const QString button = QString::fromUtf8(c.button);
        if (button == QLatin1String("close box"))
            dialog->close();
        else
            click(dialog->findChild<QPushButton*>(button));
    });
    click(OptionsControls(*form).ButtonPassword);
    EXPECT_TRUE(boxesWereEmpty) << "the stored password is never shown";
    EXPECT_EQ(messages.shown,
              c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());

    const QString stored = storedString(SettingsKeys::ScreenPassword).value_or(QString());
    switch (c.stored) {
    case Stored::Unchanged:
        EXPECT_EQ(settingsBytes(), settingsFile(before));
        break;
    case Stored::Empty:
        EXPECT_EQ(stored, QString());
        break;
    case Stored::DigestOfFirstBox:
        EXPECT_TRUE(IsPasswordDigest(stored)) << stored.toStdString();
        EXPECT_TRUE(PasswordMatches(QString::fromUtf8(c.first), stored));
        EXPECT_FALSE(PasswordMatches(QStringLiteral("old secret"), stored));
        break;
    }

    // Cancel of the options dialog keeps what the password dialog stored.
    const QByteArray afterPassword = settingsBytes();
    click(OptionsControls(*form).CancelButton);
    EXPECT_EQ(settingsBytes(), afterPassword);
}

// The texts are chosen to isolate the button. Cancel and the close box get matching entries, which
// OK would have stored, and Clear gets differing ones, which OK would have refused.
INSTANTIATE_TEST_SUITE_P(
    OptionsForm, PasswordTest,
    ::testing::Values(
        PasswordCase{"matching entries store a digest", "Tr0ub4dor", "Tr0ub4dor", "ButtonOk",
                     Stored::DigestOfFirstBox, nullptr},
        PasswordCase{"both empty removes the password", "", "", "ButtonOk", Stored::Empty, nullptr},
        PasswordCase{"entries differing in case do not match", "Secret", "secret", "ButtonOk",
                     Stored::Unchanged, "Your password entries did not match."},
        PasswordCase{"clear removes it even with text", "abc", "xyz", "ButtonClear", Stored::Empty,
                     nullptr},
        PasswordCase{"cancel changes nothing", "abc", "abc", "ButtonCancel", Stored::Unchanged,
                     nullptr},
        PasswordCase{"the close box changes nothing", "abc", "abc", "close box", Stored::Unchanged,
                     nullptr}),
    caseName<PasswordCase>);

} // namespace
