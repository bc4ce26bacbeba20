// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's character commands with stand-ins for the desktop, the
// dialogs and the settings file: start-up's choice, the "Lumet Files"
// submenu, and the commands that choose, hide and show the character.
#include "shared/Errors.h"
#include "support/MainFormFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace SettingsKeys;

class CharacterCommandsTest : public MainFormFixture
{
protected:
    // "elsewhere" is made here because tests write files into it, and one needs a path that is
    // missing inside a folder that does exist.
    void SetUp() override
    {
        MainFormFixture::SetUp();
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("elsewhere"))));
    }

    // The library a.swf (100 x 80), b.swf (300 x 200) and default.swf
    // (160 x 180), and outside it "elsewhere/own.swf" (400 x 100).
    void makeLibrary()
    {
        // The files are created out of name order, so a submenu that reads a, b, default was
        // sorted and not merely listed as created.
        writeFile(m_library + QStringLiteral("b.swf"), swfMovie(300, 200));
        writeFile(m_library + QStringLiteral("default.swf"), swfMovie(160, 180));
        writeFile(m_library + QStringLiteral("a.swf"), swfMovie(100, 80));
        writeFile(outsideFile(), swfMovie(400, 100));
    }
    QString outsideFile() const { return m_dir.filePath(QStringLiteral("elsewhere/own.swf")); }

    // Starts the main window on the registry lines `values` ("<lib>/" and
    // "<out>" stand for the library and the outside file), this folder's
    // "ApplicationDir" (so no first-start setup) and nothing else.
    std::unique_ptr<lumet::TMainForm> startWith(QByteArray values = {})
    {
        values.replace("<lib>/", m_library.toUtf8());
        values.replace("<out>", outsideFile().toUtf8());
        writeSettingsOfThisFolder(values);
        return startForm();
    }

    // One submenu row as plain data. The defaulted comparison lets a test compare the whole list
    // in a single EXPECT_EQ, and PrintTo makes gtest name the rows that differ instead of dumping
    // bytes.
    struct ItemState
    {
        QString caption;
        QString objectName;
        bool checked = false;
        bool checkedImage = false; // image 11, else image 9
        friend bool operator==(const ItemState&, const ItemState&) = default;
        friend void PrintTo(const ItemState& s, std::ostream* os)
        {
            *os << s.caption.toStdString() << "/" << s.objectName.toStdString()
                << (s.checked ? " checked" : "") << (s.checkedImage ? " image11" : "");
        }
    };

    // The submenu's file items as the user sees them.
    static std::vector<ItemState> items(lumet::TMainForm& form)
    {
        const qint64 checkedKey = form.ImageList1.icon(ImageList::CheckedFile).cacheKey();
        const qint64 fileKey = form.ImageList1.icon(ImageList::File).cacheKey();
        std::vector<ItemState> result;
        for (QAction* a : form.MLumetFile->menu()->actions()) {
            if (a == form.N3)
                break;
            EXPECT_TRUE(a->icon().cacheKey() == checkedKey || a->icon().cacheKey() == fileKey)
                << a->text().toStdString();
            result.push_back(
                {a->text(), a->objectName(), a->isChecked(), a->icon().cacheKey() == checkedKey});
        }
        return result;
    }
    static std::vector<ItemState> library(int checked)
    {
        std::vector<ItemState> rows{
            {QStringLiteral("a.swf"), QStringLiteral("MLumet0"), false, false},
            {QStringLiteral("b.swf"), QStringLiteral("MLumet1"), false, false},
            {QStringLiteral("default.swf"), QStringLiteral("MLumet2"), false, false}};
        if (checked >= 0)
            rows[static_cast<size_t>(checked)].checked =
                rows[static_cast<size_t>(checked)].checkedImage = true;
        return rows;
    }
    static QAction* item(lumet::TMainForm& form, const QString& caption)
    {
        for (QAction* a : form.characters().lumetItems())
            if (a->text() == caption)
                return a;
        return nullptr;
    }

    // What the commands look like while a message or the dialog is up.
    struct Snapshot
    {
        bool commandsEnabled = true;
        bool anyItemEnabled = true;
    };
    static Snapshot snapshot(lumet::TMainForm& form)
    {
        Snapshot s;
        s.commandsEnabled = form.CommandsEnabled;
        s.anyItemEnabled = false;
        for (QAction* a : commands(form))
            s.anyItemEnabled = s.anyItemEnabled || a->isEnabled();
        return s;
    }
    static void expectCommandsBack(lumet::TMainForm& form)
    {
        EXPECT_TRUE(form.CommandsEnabled);
        for (QAction* a : commands(form))
            EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    }
    QString expand(const char* text) const
    {
        QString s = QString::fromUtf8(text);
        s.replace(QStringLiteral("<lib>/"), m_library);
        s.replace(QStringLiteral("<out>"), outsideFile());
        return s;
    }
    static QRect stageRect(lumet::TMainForm& form)
    {
        Stage& stage = form.stage();
        return QRect(QPoint(stage.StageLeft(), stage.StageTop()),
                     QPoint(stage.StageRight() - 1, stage.StageBottom() - 1));
    }
};

// What start-up makes of the stored choice. (The play-mode rules themselves
// are the library's, tested there.)
struct StartCase
{
    // Becomes the last part of the test's name, so gtest needs it unique within its table and made
    // of letters, digits or underscores only.
    const char* name;
    // Registry lines joined by CR LF; startWith fills in the placeholders.
    QByteArray settings;
    const char* lumetFile; // "<lib>/", "<out>" stand for the library and the outside file
    bool shown;
    int checkedItem; // -1: none
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of StartCase.
void PrintTo(const StartCase& c, std::ostream* os)
{
    *os << c.name;
}

class StartUpChoice : public CharacterCommandsTest, public ::testing::WithParamInterface<StartCase>
{
};

// In the first row mode 1 with a.swf stored must start b.swf, so LumetFile ends in b.swf and the
// menu equals library(1).
TEST_P(StartUpChoice, followsTheStoredSettingsAndMarksTheMenu)
{
    const StartCase& c = GetParam();
    makeLibrary();
    auto form = startWith(c.settings);

    EXPECT_EQ(form->LumetFile, expand(c.lumetFile));
    EXPECT_EQ(form->ShowLumet, c.shown);
    // The caption names what the next click will do, so it is the opposite of the present state.
    EXPECT_EQ(form->MShowLumet->text(),
              c.shown ? QStringLiteral("Hide Lumet") : QStringLiteral("Show Lumet"));
    EXPECT_EQ(items(*form), library(c.checkedItem));
    // Start-up has to settle on a file without a word to the user; a message that did appear is
    // printed with the failure.
    EXPECT_TRUE(m_messages.shown.isEmpty())
        << m_messages.shown.join(QLatin1Char('\n')).toStdString();
    expectCommandsBack(*form);
}

// The last row shows that the check mark follows the file and not the visibility: b.swf stays
// checked while the character is hidden.
INSTANTIATE_TEST_SUITE_P(
    Rows, StartUpChoice,
    ::testing::Values(
        // The stored mode and file are read: in order, the next file.
        StartCase{"orderTakesTheFileAfterTheStoredOne",
                  "\"LumetPlayMode\"=dword:00000001\r\n\"LumetFile\"=\"<lib>/a.swf\"",
                  "<lib>/b.swf", true, 1},
        StartCase{"outsideFileChecksNoItem", "\"LumetFile\"=\"<out>\"", "<out>", true, -1},
        StartCase{"storedHiddenStaysHidden",
                  "\"ShowLumet\"=dword:00000000\r\n\"LumetFile\"=\"<lib>/b.swf\"", "<lib>/b.swf",
                  false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Each mode gets a form of its own, since the choice under test is made while the form starts.
TEST_F(CharacterCommandsTest, noCharacterAnywhereStartsHiddenWithAnEmptyFile)
{
    // Only a file that is no library file: no default.swf, and mode 2 draws
    // from an empty library.
    writeFile(m_library + QStringLiteral("notes.txt"), "x");
    for (const QByteArray mode : {"1", "2", "3"}) {
        // A dword is written with eight hex digits, so "2" is padded to "00000002".
        auto form = startWith("\"LumetPlayMode\"=dword:" + QByteArray(8 - mode.size(), '0') + mode);
        EXPECT_TRUE(form->LumetFile.isEmpty()) << mode.constData();
        EXPECT_FALSE(form->ShowLumet) << mode.constData();
        EXPECT_TRUE(form->characters().lumetItems().isEmpty());
    }
}

TEST_F(CharacterCommandsTest, submenuListsTheLibraryByNameAboveTheSelectItem)
{
    makeLibrary();
    // An upper-case extension still counts as a movie. The name also tests the order: by plain
    // character codes "R" would come before "a", yet the item is expected last.
    writeFile(m_library + QStringLiteral("R&D.SWF"), swfMovie(10, 10));
    writeFile(m_library + QStringLiteral("readme.txt"), "x");
    // A folder named like a movie and, below, a movie one level down: neither may become an item,
    // so only plain files directly in the library count.
    ASSERT_TRUE(QDir().mkpath(m_library + QStringLiteral("folder.swf")));
    ASSERT_TRUE(QDir().mkpath(m_library + QStringLiteral("sub")));
    writeFile(m_library + QStringLiteral("sub/deep.swf"), swfMovie(10, 10));
    auto form = startWith();

    QStringList captions;
    for (QAction* a : form->MLumetFile->menu()->actions())
        captions.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    // "&" is shown as itself, not as an accelerator mark.
    EXPECT_EQ(captions, (QStringList{QStringLiteral("a.swf"), QStringLiteral("b.swf"),
                                     QStringLiteral("default.swf"), QStringLiteral("R&&D.SWF"),
                                     QStringLiteral("-"), QStringLiteral("Select Lumet File...")}));
    // Object names are numbered by position in the sorted list, so the fourth file gets 3.
    EXPECT_EQ(form->characters().lumetItems().at(3)->objectName(), QStringLiteral("MLumet3"));

    // That item names its file properly.
    form->characters().lumetItems().at(3)->trigger();
    // The caption has two ampersands and the file name has one, so a path built from the caption
    // as it stands would name no file.
    EXPECT_EQ(form->LumetFile, m_library + QStringLiteral("R&D.SWF"));
    EXPECT_TRUE(form->characters().lumetItems().at(3)->isChecked());
}

// Covers the whole way from a hidden start to a visible character: file, flag, caption, check
// mark, place, backdrop and timer.
TEST_F(CharacterCommandsTest, submenuChoiceOfAHiddenCharacterShowsItPulledOnScreen)
{
    makeLibrary();
    auto form = startWith("\"ShowLumet\"=dword:00000000\r\n\"LumetFile\"=\"<out>\"\r\n"
                          "\"Left\"=dword:000007d0\r\n\"Top\"=dword:000002bc"); // 2000, 700
    // These are assertions because the counts below rest on them: with no stage built at the
    // start, the first grab must come from the click.
    ASSERT_FALSE(form->isVisible());
    ASSERT_FALSE(form->stage().isBuilt());

    item(*form, QStringLiteral("b.swf"))->trigger();

    EXPECT_EQ(form->LumetFile, m_library + QStringLiteral("b.swf"));
    EXPECT_TRUE(form->ShowLumet);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->MShowLumet->text(), QStringLiteral("Hide Lumet"));
    EXPECT_EQ(items(*form), library(1));
    // 300 x 200 pulled back inside the 1024 x 768 screen.
    EXPECT_EQ(stageRect(*form), QRect(724, 568, 300, 200));
    // The far corner allows 1024 - 300 = 724 and 768 - 200 = 568. The count is asserted because
    // the next line reads element 0.
    ASSERT_EQ(m_desktop.grabs.size(), 1);
    EXPECT_EQ(m_desktop.grabs[0], QRect(724, 568, 300, 200)); // the backdrop of the new place
    EXPECT_EQ(form->geometry(), QRect(724, 568, 300, 200));
    EXPECT_TRUE(form->stage().isBuilt());
    EXPECT_TRUE(form->stage().Timer3().isActive());
    expectCommandsBack(*form);

    // Another file: the check moves.
    item(*form, QStringLiteral("a.swf"))->trigger();
    EXPECT_EQ(items(*form), library(0));
    // A change of file takes a fresh backdrop even though the stage is already built.
    EXPECT_EQ(m_desktop.grabs.size(), 2);
}

TEST_F(CharacterCommandsTest, theUsersOwnCharactersJoinTheSubmenuAndTheirFileIsShown)
{
    makeLibrary();
    // The user's own folder: a character of their own, and their own file of
    // a name the program ships too.
    const QString own = m_dataDir + QStringLiteral("Lumets/");
    ASSERT_TRUE(QDir().mkpath(own));
    // A size that no other movie here has, so the width checked below can only come from this
    // file.
    writeFile(own + QStringLiteral("mine.swf"), swfMovie(222, 111));
    writeFile(own + QStringLiteral("b.swf"), swfMovie(50, 60));
    // In order, after the user's own b.swf comes the program's default.swf.
    auto form = startWith("\"LumetPlayMode\"=dword:00000001\r\n\"LumetFile\"=\"<lib>/a.swf\"");

    // The stored a.swf is the program's, and its successor by name is b.swf, where the user's copy
    // stands in for the shipped one.
    EXPECT_EQ(form->LumetFile, own + QStringLiteral("b.swf"));
    QStringList captions;
    for (QAction* a : form->characters().lumetItems())
        captions.append(a->text());
    EXPECT_EQ(captions, (QStringList{QStringLiteral("a.swf"), QStringLiteral("b.swf"),
                                     QStringLiteral("default.swf"), QStringLiteral("mine.swf")}));
    EXPECT_TRUE(item(*form, QStringLiteral("b.swf"))->isChecked());

    item(*form, QStringLiteral("mine.swf"))->trigger();
    EXPECT_EQ(form->LumetFile, own + QStringLiteral("mine.swf"));
    EXPECT_EQ(form->stage().StageRight() - form->stage().StageLeft(), 222);
    EXPECT_TRUE(item(*form, QStringLiteral("mine.swf"))->isChecked());
    EXPECT_FALSE(item(*form, QStringLiteral("b.swf"))->isChecked());

    // The file dialog opens where the user keeps characters.
    m_openDialog.answer.clear();
    // The empty answer acts as a cancel, so the folder is recorded and the chosen character stays
    // as it was.
    form->MSelectLumet->trigger();
    // value(0) gives an empty string when no dialog was opened, so the test fails here instead of
    // reading past the list.
    EXPECT_EQ(m_openDialog.folders.value(0), m_dataDir + QStringLiteral("Lumets"));
    EXPECT_TRUE(m_messages.shown.isEmpty())
        << m_messages.shown.join(QLatin1Char('\n')).toStdString();
}

TEST_F(CharacterCommandsTest, submenuFileThatHasGoneIsReportedAndNothingChanges)
{
    makeLibrary();
    auto form = startWith("\"LumetFile\"=\"" + m_library.toUtf8() + "default.swf\"");
    // The form starts with the character shown, so grabs may already be recorded; the test
    // compares with this count and not with zero.
    const qsizetype grabs = m_desktop.grabs.size();
    // Removed only after the start, so the submenu still has the item while its file is gone.
    ASSERT_TRUE(QFile::remove(m_library + QStringLiteral("b.swf")));

    std::vector<Snapshot> whileUp;
    m_messages.onShow = [&](const QString&) { whileUp.push_back(snapshot(*form)); };
    item(*form, QStringLiteral("b.swf"))->trigger();

    EXPECT_EQ(m_messages.shown, QStringList{QStringLiteral("The lumet file does not exist.")});
    // Modal to the main window alone, so the tray icon still answers.
    EXPECT_EQ(m_messages.owners, QList<QWidget*>{form.get()});
    // The message must come up exactly once, and the lines below index the list, hence the
    // assertion.
    ASSERT_EQ(whileUp.size(), 1u);
    EXPECT_FALSE(whileUp[0].commandsEnabled);
    EXPECT_FALSE(whileUp[0].anyItemEnabled);
    expectCommandsBack(*form);
    EXPECT_EQ(form->LumetFile, m_library + QStringLiteral("default.swf"));
    EXPECT_EQ(items(*form), library(2));
    EXPECT_EQ(m_desktop.grabs.size(), grabs);
    EXPECT_TRUE(form->ShowLumet);
}

TEST_F(CharacterCommandsTest, selectLumetFileShowsTheChosenFileWithTheDialogRule)
{
    makeLibrary();
    auto form =
        startWith("\"LumetFile\"=\"" + m_library.toUtf8() +
                  "b.swf\"\r\n\"Left\"=dword:000003e8\r\n\"Top\"=dword:000002bc"); // 1000, 700
    ASSERT_EQ(items(*form), library(1));
    // The stored corner left the first character partly off the screen: the
    // start brought it fully on, and its corner is the one the next takes.
    const QRect before = stageRect(*form);
    ASSERT_EQ(before.bottomRight(), QPoint(1023, 767));

    std::vector<Snapshot> whileUp;
    m_openDialog.onShow = [&] { whileUp.push_back(snapshot(*form)); };
    m_openDialog.answer = outsideFile();
    form->MSelectLumet->trigger();

    ASSERT_EQ(m_openDialog.filters,
              QStringList{QStringLiteral("swf files(*.swf)|*.swf|any files(*.*)|*.*")});
    ASSERT_EQ(whileUp.size(), 1u);
    EXPECT_FALSE(whileUp[0].commandsEnabled);
    EXPECT_FALSE(whileUp[0].anyItemEnabled);
    expectCommandsBack(*form);
    EXPECT_EQ(form->LumetFile, outsideFile());
    EXPECT_TRUE(form->ShowLumet);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(items(*form), library(-1));
    // At that corner it would reach past the right: it fits the screen, so
    // it is pulled fully onto it.
    EXPECT_EQ(stageRect(*form), QRect(1024 - 400, before.top(), 400, 100));

    // A library file chosen through the dialog checks no item either.
    m_openDialog.answer = m_library + QStringLiteral("a.swf");
    form->MSelectLumet->trigger();
    EXPECT_EQ(form->LumetFile, m_library + QStringLiteral("a.swf"));
    EXPECT_EQ(items(*form), library(-1));
}

// The file exists and can be read but has no movie header. That is no error: the choice stands,
// and only the size falls back.
TEST_F(CharacterCommandsTest, selectLumetFileOfNoMovieGetsTheFallbackSize)
{
    makeLibrary();
    const QString notAMovie = m_dir.filePath(QStringLiteral("elsewhere/notes.txt"));
    writeFile(notAMovie, "just text");
    auto form = startWith();
    m_openDialog.answer = notAMovie;
    form->MSelectLumet->trigger();
    EXPECT_EQ(form->LumetFile, notAMovie);
    EXPECT_EQ(stageRect(*form).size(), QSize(210, 210));
}

// Starts hidden with no file stored, so default.swf is the checked item and no stage has been
// built. A cancel must leave it exactly so.
TEST_F(CharacterCommandsTest, selectLumetFileCancelledChangesNothing)
{
    makeLibrary();
    auto form = startWith("\"ShowLumet\"=dword:00000000");
    const QString before = form->LumetFile;

    std::vector<Snapshot> whileUp;
    m_openDialog.onShow = [&] { whileUp.push_back(snapshot(*form)); };
    m_openDialog.answer.clear();
    form->MSelectLumet->trigger();

    EXPECT_EQ(m_openDialog.owners, QList<QWidget*>{form.get()});
    ASSERT_EQ(whileUp.size(), 1u);
    EXPECT_FALSE(whileUp[0].commandsEnabled);
    EXPECT_FALSE(whileUp[0].anyItemEnabled);
    expectCommandsBack(*form);
    EXPECT_EQ(form->LumetFile, before);
    EXPECT_FALSE(form->ShowLumet);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(items(*form), library(2));
    // Zero is right here, unlike in the tests that compare with an earlier count, because a hidden
    // start grabs nothing.
    EXPECT_EQ(m_desktop.grabs.size(), 0);
}

TEST_F(CharacterCommandsTest, selectLumetFileThatCannotBeReadIsReportedAndChangesNothing)
{
    makeLibrary();
    auto form = startWith();
    const qsizetype grabs = m_desktop.grabs.size();
    const QString gone = m_dir.filePath(QStringLiteral("elsewhere/gone.swf"));
    m_openDialog.answer = gone;
    try {
        // The handler is called directly and not through trigger(), since Qt does not support
        // exceptions passing through its signal delivery and the test has to catch this one.
        form->MSelectLumetClick();
        // Reached only when the call returns normally; without it a missing error would go
        // unnoticed.
        ADD_FAILURE() << "no error raised";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot open file %1").arg(gone));
    }
    expectCommandsBack(*form);
    EXPECT_EQ(form->LumetFile, m_library + QStringLiteral("default.swf"));
    EXPECT_EQ(items(*form), library(2));
    EXPECT_EQ(m_desktop.grabs.size(), grabs);
}

// A stage build takes a backdrop grab, so an unchanged count across hide and show proves that the
// old stage was used again.
TEST_F(CharacterCommandsTest, hideAndShowKeepTheBuiltStage)
{
    makeLibrary();
    auto form = startWith();
    ASSERT_TRUE(form->isVisible());
    const qsizetype grabs = m_desktop.grabs.size();

    form->MShowLumet->trigger();
    EXPECT_FALSE(form->ShowLumet);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->MShowLumet->text(), QStringLiteral("Show Lumet"));
    // The backdrop watch goes on while hidden.
    EXPECT_TRUE(form->stage().Timer3().isActive());

    form->MShowLumet->trigger();
    EXPECT_TRUE(form->ShowLumet);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->MShowLumet->text(), QStringLiteral("Hide Lumet"));
    EXPECT_EQ(m_desktop.grabs.size(), grabs); // no rebuild
    EXPECT_TRUE(m_messages.shown.isEmpty());
}

// The opposite case to the one above: the first show has to build. The stored 0x28 and 0x1e are 40
// and 30, and default.swf gives the size of 160 x 180.
TEST_F(CharacterCommandsTest, showingACharacterHiddenSinceStartUpBuildsItAtTheStoredCorner)
{
    makeLibrary();
    auto form = startWith(
        "\"ShowLumet\"=dword:00000000\r\n\"Left\"=dword:00000028\r\n\"Top\"=dword:0000001e");
    ASSERT_FALSE(form->stage().isBuilt());
    // The timer starts with the first build, so a form hidden since start-up does not watch the
    // backdrop yet.
    ASSERT_FALSE(form->stage().Timer3().isActive());

    form->MShowLumet->trigger();
    EXPECT_TRUE(form->ShowLumet);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->stage().isBuilt());
    EXPECT_TRUE(form->stage().Timer3().isActive());
    EXPECT_EQ(m_desktop.grabs.size(), 1);
    EXPECT_EQ(stageRect(*form), QRect(40, 30, 160, 180));
    EXPECT_EQ(form->geometry(), QRect(40, 30, 160, 180));
}

struct ShowFailCase
{
    const char* name;
    bool storedFileGone; // else nothing is stored and there is no default
};

void PrintTo(const ShowFailCase& c, std::ostream* os)
{
    *os << c.name;
}

class ShowWithoutFile : public CharacterCommandsTest,
                        public ::testing::WithParamInterface<ShowFailCase>
{
};

// Two different states must end the same way: no path at all, and a path whose file has been
// deleted since the start.
TEST_P(ShowWithoutFile, asksForAFileAndStaysHidden)
{
    if (GetParam().storedFileGone)
        makeLibrary();
    // Without a library the empty settings already lead to a hidden form; with one, the character
    // has to be hidden explicitly, or it would be shown at the start.
    auto form = startWith(GetParam().storedFileGone ? "\"ShowLumet\"=dword:00000000" : "");
    ASSERT_FALSE(form->ShowLumet);
    if (GetParam().storedFileGone) {
        ASSERT_FALSE(form->LumetFile.isEmpty());
        ASSERT_TRUE(QFile::remove(form->LumetFile));
    } else {
        ASSERT_TRUE(form->LumetFile.isEmpty());
    }

    std::vector<Snapshot> whileUp;
    m_messages.onShow = [&](const QString&) { whileUp.push_back(snapshot(*form)); };
    form->MShowLumet->trigger();

    EXPECT_EQ(m_messages.shown, QStringList{QStringLiteral("Please select a flash lumet file.")});
    ASSERT_EQ(whileUp.size(), 1u);
    EXPECT_FALSE(whileUp[0].commandsEnabled);
    EXPECT_FALSE(whileUp[0].anyItemEnabled);
    expectCommandsBack(*form);
    // A path whose file is gone is dropped, not kept for a later try.
    EXPECT_TRUE(form->LumetFile.isEmpty());
    EXPECT_FALSE(form->ShowLumet);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->stage().isBuilt());
    EXPECT_EQ(form->MShowLumet->text(), QStringLiteral("Show Lumet"));
}

INSTANTIATE_TEST_SUITE_P(Rows, ShowWithoutFile,
                         ::testing::Values(ShowFailCase{"noFile", false},
                                           ShowFailCase{"fileGone", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A stage build that fails inside a command (here: the backdrop cannot be
// written) goes on to the error box; the command still ends with the commands
// enabled and the menu brought up to date.
enum class Command
{
    LumetFilesItem,
    SelectLumetFile,
    ShowLumet,
};

struct FailedBuildCase
{
    const char* name;
    Command command;
    bool shownAfter; // what the menu must say afterwards
};

void PrintTo(const FailedBuildCase& c, std::ostream* os)
{
    *os << c.name;
}

class FailedBuild : public CharacterCommandsTest,
                    public ::testing::WithParamInterface<FailedBuildCase>
{
};

// Each row runs one command whose stage build throws, then checks that the clean-up took place in
// spite of the exception.
TEST_P(FailedBuild, stillEndsWithTheCommandsEnabledAndTheMenuUpdated)
{
    makeLibrary();
    // Hidden since start-up: the stage was never built.
    auto form = startWith("\"ShowLumet\"=dword:00000000");
    ASSERT_FALSE(form->stage().isBuilt());
    // The folder "gone" is never made, so the backdrop file cannot be created. It is set after the
    // start, and with the form hidden the first build falls inside the command.
    form->stage().setBackdropFile(m_dir.filePath(QStringLiteral("gone/_bg.tmp")));
    // Only UpdateMenuState starts the chime's timer.
    form->AlarmClock = true;
    // The timer must be off before the command; only then does its running at the end show that
    // UpdateMenuState was reached.
    ASSERT_FALSE(form->Timer1.isActive());

    // The handlers are called directly so that the exception gets to EXPECT_THROW without passing
    // through a Qt signal.
    const auto run = [&] {
        switch (GetParam().command) {
        case Command::LumetFilesItem:
            form->LumetItemClick(item(*form, QStringLiteral("b.swf")));
            break;
        case Command::SelectLumetFile:
            m_openDialog.answer = outsideFile();
            form->MSelectLumetClick();
            break;
        case Command::ShowLumet:
            form->MShowLumetClick();
            break;
        }
    };
    EXPECT_THROW(run(), EFCreateError);

    expectCommandsBack(*form);
    EXPECT_EQ(form->ShowLumet, GetParam().shownAfter);
    EXPECT_EQ(form->MShowLumet->text(),
              GetParam().shownAfter ? QStringLiteral("Hide Lumet") : QStringLiteral("Show Lumet"));
    EXPECT_TRUE(form->Timer1.isActive());
}

// Choosing a file leaves the character marked as shown even though its build failed, while the
// plain show command leaves it hidden. The captions are therefore Hide, Hide and Show.
INSTANTIATE_TEST_SUITE_P(
    Rows, FailedBuild,
    ::testing::Values(FailedBuildCase{"lumetFilesItem", Command::LumetFilesItem, true},
                      FailedBuildCase{"selectLumetFile", Command::SelectLumetFile, true},
                      FailedBuildCase{"showLumetOnAStageNeverBuilt", Command::ShowLumet, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CharacterCommandsTest, exitStoresTheChosenFileForTheNextStart)
{
    makeLibrary();
    auto form = startWith();
    m_openDialog.answer = outsideFile();
    form->MSelectLumet->trigger();
    // The first form object lives until the end of the test, so the file has to be stored by these
    // two calls and not by its destructor. startForm then reads the settings as they were left,
    // where startWith would write new ones.
    form->requestClose();
    form->FormDestroy();

    // Next start in the assigned mode: the same file again.
    auto next = startForm();
    EXPECT_EQ(next->LumetFile, outsideFile());
    EXPECT_TRUE(next->ShowLumet);
}

} // namespace
