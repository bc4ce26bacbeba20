// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's character commands with stand-ins for the desktop, the
// dialogs and the settings file: start-up's choice, the "Lumet Files"
// submenu, and the commands that choose, hide and show the character.
#include "lumet/MainForm.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeFileOpenDialog.h"
#include "platform/fake/FakeLibraryLoader.h"
#include "platform/fake/FakeMessageBox.h"
#include "platform/fake/FakeProgramLauncher.h"
#include "platform/fake/FakeRegistryStorage.h"
#include "platform/fake/FakeStageDesktop.h"
#include "platform/fake/FakeTempFolder.h"
#include "platform/fake/FakeWindowHints.h"
#include "shared/Errors.h"
#include "shared/SettingsKeys.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace SettingsKeys;

// The fixed header of an uncompressed SWF movie with a `width` x `height`
// pixel frame.
QByteArray swfMovie(int width, int height)
{
    QByteArray rect;
    quint64 bits = 0;
    int count = 0;
    const auto put = [&](quint32 value, int n) {
        for (int i = n - 1; i >= 0; --i) {
            bits = (bits << 1) | ((value >> i) & 1u);
            if (++count == 8) {
                rect.append(static_cast<char>(bits & 0xff));
                bits = 0;
                count = 0;
            }
        }
    };
    put(16, 5);
    for (int twips : {0, width * 20, 0, height * 20})
        put(static_cast<quint32>(twips), 16);
    if (count)
        put(0, 8 - count);
    QByteArray body = rect + QByteArray("\x00\x18\x01\x00", 4) + QByteArray(8, '\0');
    const quint32 length = static_cast<quint32>(8 + body.size());
    QByteArray head("FWS\x08", 4);
    for (int i = 0; i < 4; ++i)
        head.append(static_cast<char>((length >> (8 * i)) & 0xff));
    return head + body;
}

class CharacterCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_programDir = m_dir.filePath(QStringLiteral("app")) + QLatin1Char('/');
        m_library = m_programDir + QStringLiteral("Lumets/");
        m_dataDir = m_dir.filePath(QStringLiteral("data/Lumet")) + QLatin1Char('/');
        m_tempDir = m_dir.filePath(QStringLiteral("tmp")) + QLatin1Char('/');
        ASSERT_TRUE(QDir().mkpath(m_library));
        ASSERT_TRUE(QDir().mkpath(m_programDir + QStringLiteral("ScreenSaver")));
        ASSERT_TRUE(QDir().mkpath(m_tempDir));
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("elsewhere"))));
        m_temp.dir = m_tempDir;
        // The same folder as stored: no first-start setup.
        m_settings = "\"ApplicationDir\"=\"" + m_programDir.toUtf8() + "\"\r\n";
    }

    void writeFile(const QString& path, const QByteArray& content)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(content);
    }

    // The library a.swf (100 x 80), b.swf (300 x 200) and default.swf
    // (160 x 180), and outside it "elsewhere/own.swf" (400 x 100).
    void makeLibrary()
    {
        writeFile(m_library + QStringLiteral("b.swf"), swfMovie(300, 200));
        writeFile(m_library + QStringLiteral("default.swf"), swfMovie(160, 180));
        writeFile(m_library + QStringLiteral("a.swf"), swfMovie(100, 80));
        writeFile(outsideFile(), swfMovie(400, 100));
    }
    QString outsideFile() const { return m_dir.filePath(QStringLiteral("elsewhere/own.swf")); }

    void store(const QByteArray& values) { m_settings += values + "\r\n"; }

    // Starts the main window on the settings stored so far.
    std::unique_ptr<TMainForm> startForm()
    {
        m_storage.content = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Lumet]\r\n" +
                            m_settings + "\r\n";
        return restartForm();
    }
    // Starts the main window on the settings file as it is now.
    std::unique_ptr<TMainForm> restartForm()
    {
        MainFormServices services;
        services.registry.storage = &m_storage;
        services.messages = &m_messages;
        services.launcher = &m_launcher;
        services.windowHints = &m_hints;
        services.tempFolder = &m_temp;
        services.libraries = &m_libraries;
        services.clock = &m_clock;
        services.openDialog = &m_openDialog;
        services.stageDesktop = &m_desktop;
        services.programDir = m_programDir;
        services.dataDir = m_dataDir;
        auto form = std::make_unique<TMainForm>(services);
        form->FormCreate();
        // As the entry point does once start-up is over.
        if (form->ShowLumet)
            form->show();
        return form;
    }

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
    static std::vector<ItemState> items(TMainForm& form)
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
    static QAction* item(TMainForm& form, const QString& caption)
    {
        for (QAction* a : form.lumetItems())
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
    static Snapshot snapshot(TMainForm& form)
    {
        Snapshot s;
        s.commandsEnabled = form.CommandsEnabled;
        s.anyItemEnabled = false;
        for (QAction* a : {form.MAbout, form.MLumetFile, form.MShowLumet, form.MStartScreenSavers,
                           form.MStartTimer, form.MDateTime, form.MExit})
            s.anyItemEnabled = s.anyItemEnabled || a->isEnabled();
        return s;
    }
    static void expectCommandsBack(TMainForm& form)
    {
        EXPECT_TRUE(form.CommandsEnabled);
        EXPECT_TRUE(form.MLumetFile->isEnabled());
        EXPECT_TRUE(form.MShowLumet->isEnabled());
        EXPECT_TRUE(form.MExit->isEnabled());
    }

    QTemporaryDir m_dir;
    QString m_programDir;
    QString m_library;
    QString m_dataDir;
    QString m_tempDir;
    QByteArray m_settings;
    FakeRegistryStorage m_storage;
    FakeMessageBox m_messages;
    FakeProgramLauncher m_launcher;
    FakeWindowHints m_hints;
    FakeTempFolder m_temp;
    FakeLibraryLoader m_libraries;
    FakeClock m_clock;
    FakeFileOpenDialog m_openDialog;
    FakeStageDesktop m_desktop;
};

// Start-up's choice by play mode, and what start-up makes of it.
struct StartCase
{
    const char* name;
    QByteArray settings;
    const char* lumetFile; // "<lib>/", "<out>" stand for the library and the outside file
    bool shown;
    int checkedItem; // -1: none
};

void PrintTo(const StartCase& c, std::ostream* os)
{
    *os << c.name;
}

class StartUpChoice : public CharacterCommandsTest, public ::testing::WithParamInterface<StartCase>
{
};

TEST_P(StartUpChoice, choosesByPlayModeAndMarksTheMenu)
{
    const StartCase& c = GetParam();
    makeLibrary();
    QByteArray settings = c.settings;
    settings.replace("<lib>/", m_library.toUtf8());
    settings.replace("<out>", outsideFile().toUtf8());
    store(settings);
    auto form = startForm();

    QString expected = QString::fromUtf8(c.lumetFile);
    expected.replace(QStringLiteral("<lib>/"), m_library);
    expected.replace(QStringLiteral("<out>"), outsideFile());
    EXPECT_EQ(form->LumetFile, expected);
    EXPECT_EQ(form->ShowLumet, c.shown);
    EXPECT_EQ(form->MShowLumet->text(),
              c.shown ? QStringLiteral("Hide Lumet") : QStringLiteral("Show Lumet"));
    EXPECT_EQ(items(*form), library(c.checkedItem));
    EXPECT_TRUE(m_messages.shown.isEmpty())
        << m_messages.shown.join(QLatin1Char('\n')).toStdString();
    expectCommandsBack(*form);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StartUpChoice,
    ::testing::Values(
        StartCase{"firstStartShowsTheDefault", "", "<lib>/default.swf", true, 2},
        StartCase{"assignedKeepsTheStoredFile",
                  "\"LumetPlayMode\"=dword:00000003\r\n\"LumetFile\"=\"<lib>/b.swf\"",
                  "<lib>/b.swf", true, 1},
        StartCase{"assignedOutsideFileChecksNoItem", "\"LumetFile\"=\"<out>\"", "<out>", true, -1},
        StartCase{"assignedMissingFileFallsBack", "\"LumetFile\"=\"<lib>/gone.swf\"",
                  "<lib>/default.swf", true, 2},
        StartCase{"orderTakesTheNextFile",
                  "\"LumetPlayMode\"=dword:00000001\r\n\"LumetFile\"=\"<lib>/a.swf\"",
                  "<lib>/b.swf", true, 1},
        StartCase{"orderWrapsAround",
                  "\"LumetPlayMode\"=dword:00000001\r\n\"LumetFile\"=\"<lib>/default.swf\"",
                  "<lib>/a.swf", true, 0},
        StartCase{"unknownModeIsAssigned",
                  "\"LumetPlayMode\"=dword:00000009\r\n\"LumetFile\"=\"<out>\"", "<out>", true, -1},
        StartCase{"storedHiddenStaysHidden",
                  "\"ShowLumet\"=dword:00000000\r\n\"LumetFile\"=\"<lib>/b.swf\"", "<lib>/b.swf",
                  false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CharacterCommandsTest, randomModeDrawsALibraryFile)
{
    makeLibrary();
    store("\"LumetPlayMode\"=dword:00000002");
    auto form = startForm();
    const QString name = form->LumetFile.mid(m_library.size());
    EXPECT_TRUE(form->LumetFile.startsWith(m_library));
    EXPECT_TRUE(QFile::exists(form->LumetFile)) << form->LumetFile.toStdString();
    EXPECT_TRUE(form->ShowLumet);
    ASSERT_TRUE(item(*form, name));
    EXPECT_TRUE(item(*form, name)->isChecked());
}

TEST_F(CharacterCommandsTest, noCharacterAnywhereStartsHiddenWithAnEmptyFile)
{
    // Only a file that is no library file: no default.swf, and mode 2 draws
    // from an empty library.
    writeFile(m_library + QStringLiteral("notes.txt"), "x");
    for (const QByteArray mode : {"1", "2", "3"}) {
        m_settings.clear();
        store("\"ApplicationDir\"=\"" + m_programDir.toUtf8() +
              "\"\r\n\"LumetPlayMode\"=dword:" + QByteArray(8 - mode.size(), '0') + mode);
        auto form = startForm();
        EXPECT_TRUE(form->LumetFile.isEmpty()) << mode.constData();
        EXPECT_FALSE(form->ShowLumet) << mode.constData();
        EXPECT_TRUE(form->lumetItems().isEmpty());
    }
}

TEST_F(CharacterCommandsTest, submenuListsTheLibraryByNameAboveTheSelectItem)
{
    makeLibrary();
    writeFile(m_library + QStringLiteral("R&D.SWF"), swfMovie(10, 10));
    writeFile(m_library + QStringLiteral("readme.txt"), "x");
    ASSERT_TRUE(QDir().mkpath(m_library + QStringLiteral("folder.swf")));
    ASSERT_TRUE(QDir().mkpath(m_library + QStringLiteral("sub")));
    writeFile(m_library + QStringLiteral("sub/deep.swf"), swfMovie(10, 10));
    auto form = startForm();

    QStringList captions;
    for (QAction* a : form->MLumetFile->menu()->actions())
        captions.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    // "&" is shown as itself, not as an accelerator mark.
    EXPECT_EQ(captions, (QStringList{QStringLiteral("a.swf"), QStringLiteral("b.swf"),
                                     QStringLiteral("default.swf"), QStringLiteral("R&&D.SWF"),
                                     QStringLiteral("-"), QStringLiteral("Select Lumet File...")}));
    EXPECT_EQ(form->lumetItems().at(3)->objectName(), QStringLiteral("MLumet3"));

    // That item names its file properly.
    form->lumetItems().at(3)->trigger();
    EXPECT_EQ(form->LumetFile, m_library + QStringLiteral("R&D.SWF"));
    EXPECT_TRUE(form->lumetItems().at(3)->isChecked());
}

TEST_F(CharacterCommandsTest, submenuChoiceOfAHiddenCharacterShowsItPulledOnScreen)
{
    makeLibrary();
    store("\"ShowLumet\"=dword:00000000\r\n\"LumetFile\"=\"<out>\"\r\n"
          "\"Left\"=dword:000007d0\r\n\"Top\"=dword:000002bc"); // 2000, 700
    m_settings.replace("<out>", outsideFile().toUtf8());
    auto form = startForm();
    ASSERT_FALSE(form->isVisible());
    ASSERT_FALSE(form->StageBuilt());

    item(*form, QStringLiteral("b.swf"))->trigger();

    EXPECT_EQ(form->LumetFile, m_library + QStringLiteral("b.swf"));
    EXPECT_TRUE(form->ShowLumet);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->MShowLumet->text(), QStringLiteral("Hide Lumet"));
    EXPECT_EQ(items(*form), library(1));
    // 300 x 200 pulled back inside the 1024 x 768 screen.
    EXPECT_EQ(QRect(QPoint(form->StageLeft, form->StageTop),
                    QPoint(form->StageRight - 1, form->StageBottom - 1)),
              QRect(724, 568, 300, 200));
    ASSERT_EQ(m_desktop.grabs.size(), 1);
    EXPECT_EQ(m_desktop.grabs[0], QRect(724, 568, 300, 200)); // the backdrop of the new place
    EXPECT_EQ(form->geometry(), QRect(724, 568, 300, 200));
    EXPECT_TRUE(form->StageBuilt());
    EXPECT_TRUE(form->Timer3.isActive());
    expectCommandsBack(*form);

    // Another file: the check moves.
    item(*form, QStringLiteral("a.swf"))->trigger();
    EXPECT_EQ(items(*form), library(0));
    EXPECT_EQ(m_desktop.grabs.size(), 2);
}

TEST_F(CharacterCommandsTest, theUsersOwnCharactersJoinTheSubmenuAndTheirFileIsShown)
{
    makeLibrary();
    // The user's own folder: a character of their own, and their own file of
    // a name the program ships too.
    const QString own = m_dataDir + QStringLiteral("Lumets/");
    ASSERT_TRUE(QDir().mkpath(own));
    writeFile(own + QStringLiteral("mine.swf"), swfMovie(222, 111));
    writeFile(own + QStringLiteral("b.swf"), swfMovie(50, 60));
    // In order, after the user's own b.swf comes the program's default.swf.
    store("\"LumetPlayMode\"=dword:00000001\r\n\"LumetFile\"=\"" + m_library.toUtf8() + "a.swf\"");
    auto form = startForm();

    EXPECT_EQ(form->LumetFile, own + QStringLiteral("b.swf"));
    QStringList captions;
    for (QAction* a : form->lumetItems())
        captions.append(a->text());
    EXPECT_EQ(captions, (QStringList{QStringLiteral("a.swf"), QStringLiteral("b.swf"),
                                     QStringLiteral("default.swf"), QStringLiteral("mine.swf")}));
    EXPECT_TRUE(item(*form, QStringLiteral("b.swf"))->isChecked());

    item(*form, QStringLiteral("mine.swf"))->trigger();
    EXPECT_EQ(form->LumetFile, own + QStringLiteral("mine.swf"));
    EXPECT_EQ(form->StageRight - form->StageLeft, 222);
    EXPECT_TRUE(item(*form, QStringLiteral("mine.swf"))->isChecked());
    EXPECT_FALSE(item(*form, QStringLiteral("b.swf"))->isChecked());

    // The file dialog opens where the user keeps characters.
    m_openDialog.answer.clear();
    form->MSelectLumet->trigger();
    EXPECT_EQ(m_openDialog.folders.value(0), m_dataDir + QStringLiteral("Lumets"));
    EXPECT_TRUE(m_messages.shown.isEmpty())
        << m_messages.shown.join(QLatin1Char('\n')).toStdString();
}

TEST_F(CharacterCommandsTest, submenuFileThatHasGoneIsReportedAndNothingChanges)
{
    makeLibrary();
    store("\"LumetFile\"=\"" + m_library.toUtf8() + "default.swf\"");
    auto form = startForm();
    const qsizetype grabs = m_desktop.grabs.size();
    ASSERT_TRUE(QFile::remove(m_library + QStringLiteral("b.swf")));

    std::vector<Snapshot> whileUp;
    m_messages.onShow = [&](const QString&) { whileUp.push_back(snapshot(*form)); };
    item(*form, QStringLiteral("b.swf"))->trigger();

    EXPECT_EQ(m_messages.shown, QStringList{QStringLiteral("The lumet file does not exist.")});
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
    store("\"LumetFile\"=\"" + m_library.toUtf8() +
          "b.swf\"\r\n\"Left\"=dword:000003e8\r\n\"Top\"=dword:000002bc"); // 1000, 700
    auto form = startForm();
    ASSERT_EQ(items(*form), library(1));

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
    // No pulling back: the stage still reaches past the right and bottom.
    EXPECT_EQ(form->StageLeft, 1000);
    EXPECT_EQ(form->StageTop, 700);
    EXPECT_EQ(form->StageRight - form->StageLeft, 400);
    EXPECT_EQ(form->StageBottom - form->StageTop, 100);

    // A library file chosen through the dialog checks no item either.
    m_openDialog.answer = m_library + QStringLiteral("a.swf");
    form->MSelectLumet->trigger();
    EXPECT_EQ(form->LumetFile, m_library + QStringLiteral("a.swf"));
    EXPECT_EQ(items(*form), library(-1));
}

TEST_F(CharacterCommandsTest, selectLumetFileOfNoMovieGetsTheFallbackSize)
{
    makeLibrary();
    const QString notAMovie = m_dir.filePath(QStringLiteral("elsewhere/notes.txt"));
    writeFile(notAMovie, "just text");
    auto form = startForm();
    m_openDialog.answer = notAMovie;
    form->MSelectLumet->trigger();
    EXPECT_EQ(form->LumetFile, notAMovie);
    EXPECT_EQ(form->StageRight - form->StageLeft, 210);
    EXPECT_EQ(form->StageBottom - form->StageTop, 210);
}

TEST_F(CharacterCommandsTest, selectLumetFileCancelledChangesNothing)
{
    makeLibrary();
    store("\"ShowLumet\"=dword:00000000");
    auto form = startForm();
    const QString before = form->LumetFile;

    std::vector<Snapshot> whileUp;
    m_openDialog.onShow = [&] { whileUp.push_back(snapshot(*form)); };
    m_openDialog.answer.clear();
    form->MSelectLumet->trigger();

    ASSERT_EQ(whileUp.size(), 1u);
    EXPECT_FALSE(whileUp[0].commandsEnabled);
    EXPECT_FALSE(whileUp[0].anyItemEnabled);
    expectCommandsBack(*form);
    EXPECT_EQ(form->LumetFile, before);
    EXPECT_FALSE(form->ShowLumet);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(items(*form), library(2));
    EXPECT_EQ(m_desktop.grabs.size(), 0);
}

TEST_F(CharacterCommandsTest, selectLumetFileThatCannotBeReadIsReportedAndChangesNothing)
{
    makeLibrary();
    auto form = startForm();
    const qsizetype grabs = m_desktop.grabs.size();
    const QString gone = m_dir.filePath(QStringLiteral("elsewhere/gone.swf"));
    m_openDialog.answer = gone;
    try {
        form->MSelectLumetClick();
        ADD_FAILURE() << "no error raised";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot open file %1").arg(gone));
    }
    expectCommandsBack(*form);
    EXPECT_EQ(form->LumetFile, m_library + QStringLiteral("default.swf"));
    EXPECT_EQ(items(*form), library(2));
    EXPECT_EQ(m_desktop.grabs.size(), grabs);
}

TEST_F(CharacterCommandsTest, hideAndShowKeepTheBuiltStage)
{
    makeLibrary();
    auto form = startForm();
    ASSERT_TRUE(form->isVisible());
    const qsizetype grabs = m_desktop.grabs.size();

    form->MShowLumet->trigger();
    EXPECT_FALSE(form->ShowLumet);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->MShowLumet->text(), QStringLiteral("Show Lumet"));
    // The backdrop watch goes on while hidden.
    EXPECT_TRUE(form->Timer3.isActive());

    form->MShowLumet->trigger();
    EXPECT_TRUE(form->ShowLumet);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->MShowLumet->text(), QStringLiteral("Hide Lumet"));
    EXPECT_EQ(m_desktop.grabs.size(), grabs); // no rebuild
    EXPECT_TRUE(m_messages.shown.isEmpty());
}

TEST_F(CharacterCommandsTest, showingACharacterHiddenSinceStartUpBuildsItAtTheStoredCorner)
{
    makeLibrary();
    store("\"ShowLumet\"=dword:00000000\r\n\"Left\"=dword:00000028\r\n\"Top\"=dword:0000001e");
    auto form = startForm();
    ASSERT_FALSE(form->StageBuilt());
    ASSERT_FALSE(form->Timer3.isActive());

    form->MShowLumet->trigger();
    EXPECT_TRUE(form->ShowLumet);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->StageBuilt());
    EXPECT_TRUE(form->Timer3.isActive());
    EXPECT_EQ(m_desktop.grabs.size(), 1);
    EXPECT_EQ(QRect(QPoint(form->StageLeft, form->StageTop),
                    QPoint(form->StageRight - 1, form->StageBottom - 1)),
              QRect(40, 30, 160, 180));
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

TEST_P(ShowWithoutFile, asksForAFileAndStaysHidden)
{
    if (GetParam().storedFileGone) {
        makeLibrary();
        store("\"ShowLumet\"=dword:00000000");
    }
    auto form = startForm();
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
    EXPECT_TRUE(form->LumetFile.isEmpty());
    EXPECT_FALSE(form->ShowLumet);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->StageBuilt());
    EXPECT_EQ(form->MShowLumet->text(), QStringLiteral("Show Lumet"));
}

INSTANTIATE_TEST_SUITE_P(Rows, ShowWithoutFile,
                         ::testing::Values(ShowFailCase{"noFile", false},
                                           ShowFailCase{"fileGone", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CharacterCommandsTest, exitStoresTheChosenFileForTheNextStart)
{
    makeLibrary();
    auto form = startForm();
    m_openDialog.answer = outsideFile();
    form->MSelectLumet->trigger();
    form->requestClose();
    form->FormDestroy();

    // Next start in the assigned mode: the same file again.
    auto next = restartForm();
    EXPECT_EQ(next->LumetFile, outsideFile());
    EXPECT_TRUE(next->ShowLumet);
}

} // namespace
