// SPDX-License-Identifier: GPL-3.0-or-later
#include "lumet/AboutForm.h"
#include "platform/x11/FileRegistryStorage.h"
#include "shared/Errors.h"
#include "support/EnvScope.h"
#include "support/KillAtEachPut.h"
#include "support/MainFormFixture.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using namespace SettingsKeys;

using MainFormTest = MainFormFixture;

// Follows the main window from construction to close, and checks its About box and the taskbar
// hints of its windows. makeForm builds a form on the fixture's fakes, FormCreate runs start-up,
// and requestClose or the Exit command, then FormDestroy, ends it. Settings sit in a storage fake,
// so tests can prepare values before start-up, make the key unopenable, and read back what closing
// stored. Problems show up as entries in the recorded message list, which is why many tests also
// check that it is empty.
TEST_F(MainFormTest, menuHasEveryItemInOrderWithItsCaption)
{
    auto form = makeForm();
    QStringList captions;
    for (QAction* a : form->PopupMenu1.actions())
        captions.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("About ..."), QStringLiteral("-"),
                           QStringLiteral("Lumet Files"), QStringLiteral("Hide Lumet"),
                           QStringLiteral("Start Screen Saver"), QStringLiteral("Start Task Timer"),
                           QStringLiteral("Date and Time ..."), QStringLiteral("Options ..."),
                           QStringLiteral("-"), QStringLiteral("Exit")}));
    ASSERT_TRUE(form->MLumetFile->menu());
    const QList<QAction*> sub = form->MLumetFile->menu()->actions();
    // Start-up has not run, so the submenu holds just its fixed end: the separator and the select
    // command.
    ASSERT_EQ(sub.size(), 2);
    EXPECT_TRUE(sub[0]->isSeparator());
    EXPECT_EQ(sub[1]->text(), QStringLiteral("Select Lumet File..."));

    // Every picture exists at 16 x 16.
    ASSERT_EQ(form->ImageList1.count(), 12);
    // QIcon may return a pixmap smaller than asked for, and a null one for an empty icon, so the
    // exact size proves that each picture is there.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(form->ImageList1.icon(i).pixmap(16, 16).size(), QSize(16, 16)) << i;
    EXPECT_EQ(form->TrayIcon1.toolTip(), QStringLiteral("Lumet"));
    EXPECT_FALSE(form->TrayIcon1.icon().isNull());
}

TEST_F(MainFormTest, commandsStayDisabledUntilStartUpEnds)
{
    auto form = makeForm();
    // Construction alone must not enable anything; FormCreate does that at its end.
    EXPECT_FALSE(form->CommandsEnabled);
    for (QAction* a : commands(*form))
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    form->FormCreate();
    EXPECT_TRUE(form->CommandsEnabled);
    for (QAction* a : commands(*form))
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
}

TEST_F(MainFormTest, firstStartReadsDefaultsAndRunsTheSetupOnce)
{
    QFile movie(m_programDir + QStringLiteral("ScreenSaver/a.swf"));
    ASSERT_TRUE(movie.open(QIODevice::WriteOnly));
    movie.write("FWS\x08");
    movie.close();
    const auto programFolder = [this] {
        return QDir(m_programDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    };
    // Taken after the movie is added, so the later comparison finds only what start-up itself put
    // into the program folder.
    const QStringList shipped = programFolder();

    {
        // The block ends this form before the stored values are checked and a second form starts
        // on the same settings.
        auto form = makeForm();
        form->FormCreate();
        // -1 is the default for a stage that has not been placed yet.
        EXPECT_EQ(form->stage().StageLeft(), -1);
        EXPECT_EQ(form->stage().StageTop(), -1);
        EXPECT_EQ(form->ClockSound, 1);
        EXPECT_FALSE(form->AlarmClock);
        EXPECT_FALSE(form->StartTask);
        EXPECT_EQ(form->ProgramDir, m_programDir);
        EXPECT_EQ(form->DataDir, m_dataDir);
        EXPECT_EQ(form->TempDir, m_tempDir);
        EXPECT_EQ(form->stage().BackdropFile(), m_tempDir + QStringLiteral("_bg.tmp"));
        // No character can be chosen: the program starts in the tray alone.
        EXPECT_FALSE(form->ShowLumet);
        EXPECT_TRUE(form->LumetFile.isEmpty());
        EXPECT_EQ(form->MShowLumet->text(), QStringLiteral("Show Lumet"));
        EXPECT_TRUE(m_messages.shown.isEmpty())
            << m_messages.shown.join(QLatin1Char('\n')).toStdString();
    }
    // This stored folder is what tells the next start that the setup has been done for it.
    EXPECT_EQ(storedString(ApplicationDir), m_programDir);
    // The list is the user's; the program folder, which may be shared and
    // read-only, is left as it was shipped.
    ASSERT_TRUE(QFile::exists(m_dataDir + QStringLiteral("ScreenSaver.lit")));
    EXPECT_EQ(programFolder(), shipped);

    // Same folder on the next start: the list the user may have edited stays.
    QFile list(m_dataDir + QStringLiteral("ScreenSaver.lit"));
    // Opening for writing truncates the list, so a setup that ran again would show by replacing
    // this text.
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("edited\r\n");
    list.close();
    // The temporary form is gone at the end of this statement, before the list is read again.
    makeForm()->FormCreate();
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_EQ(list.readAll(), QByteArray("edited\r\n"));
}

TEST_F(MainFormTest, aDataFolderThatCannotBeMadeIsReportedByTheListsNameAndStartUpGoesOn)
{
    // A file where the data folder's parent should be: not even root can
    // make the folder.
    QFile blocker(m_dir.filePath(QStringLiteral("data")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // ApplicationDir is absent from these settings, so this counts as a first start and the setup
    // runs. The alarm flag is there to show that stored values are still read.
    writeSettings("\"AlarmClock\"=dword:00000001");

    auto form = makeForm();
    form->FormCreate();

    EXPECT_EQ(m_messages.shown, QStringList{QStringLiteral("Cannot create file ") + m_dataDir +
                                            QStringLiteral("ScreenSaver.lit")});
    // Nothing else is lost: the settings were read, the commands work, and the
    // next start tries the setup again.
    EXPECT_TRUE(form->AlarmClock);
    EXPECT_TRUE(form->CommandsEnabled);
    EXPECT_TRUE(form->MExit->isEnabled());
    EXPECT_EQ(storedString(ApplicationDir), std::nullopt);
}

TEST_F(MainFormTest, unopenableKeyLeavesZeroValuesAndSkipsTheSetup)
{
    m_storage.failRead = true;
    auto form = makeForm();
    form->FormCreate();
    EXPECT_FALSE(form->ShowLumet);
    EXPECT_TRUE(form->LumetFile.isEmpty());
    // These are plain zeros, not the defaults of a first start, which would be -1 for the position
    // and 1 for ClockSound.
    EXPECT_EQ(form->stage().StageLeft(), 0);
    EXPECT_EQ(form->stage().StageTop(), 0);
    EXPECT_EQ(form->ClockSound, 0);
    EXPECT_FALSE(form->AlarmClock);
    EXPECT_FALSE(form->StartTask);
    EXPECT_FALSE(QFile::exists(m_dataDir + QStringLiteral("ScreenSaver.lit")));
    EXPECT_TRUE(m_messages.shown.isEmpty());
    // The rest of start-up still ran.
    EXPECT_TRUE(form->CommandsEnabled);
    EXPECT_TRUE(form->MExit->isEnabled());
}

struct WrongTypeCase
{
    const char* name;
    // Raw settings text with one value of the wrong type.
    QByteArray values;
    const char* valueName; // named in the one message shown
};

void PrintTo(const WrongTypeCase& c, std::ostream* os)
{
    *os << c.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one MainFormTest already has.
class WrongTypedValue : public MainFormTest, public ::testing::WithParamInterface<WrongTypeCase>
{
};

TEST_P(WrongTypedValue, isReportedThenTakesItsDefaultAndStartUpGoesOn)
{
    const WrongTypeCase& c = GetParam();
    // Two good values follow the bad one. If reading stopped at the error, they would not come out
    // as 2 and 7.
    writeSettings(c.values + "\r\n\"ClockSound\"=dword:00000002\r\n\"Top\"=dword:00000007");
    auto form = makeForm();
    form->FormCreate();

    ASSERT_EQ(m_messages.shown.size(), 1) << m_messages.shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(m_messages.shown[0].contains(QLatin1String(c.valueName)))
        << m_messages.shown[0].toStdString();
    // Values after the bad one are still read, and every command works.
    EXPECT_EQ(form->ClockSound, 2);
    EXPECT_EQ(form->stage().StageTop(), 7);
    EXPECT_TRUE(form->CommandsEnabled);
    for (QAction* a : commands(*form))
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
}

// Each row gives a string where a dword belongs, for a flag, for a number and for a value named
// "late".
INSTANTIATE_TEST_SUITE_P(
    Rows, WrongTypedValue,
    ::testing::Values(WrongTypeCase{"flag", "\"ShowLumet\"=\"yes\"", "ShowLumet"},
                      WrongTypeCase{"number", "\"Left\"=\"far\"", "Left"},
                      WrongTypeCase{"late", "\"StartTask\"=\"on\"", "StartTask"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainFormTest, wrongTypedLeftFallsBackToUnplaced)
{
    writeSettings("\"Left\"=\"far\"");
    auto form = makeForm();
    form->FormCreate();
    // A bad value gives the default of -1, unlike an unopenable key, which leaves 0.
    EXPECT_EQ(form->stage().StageLeft(), -1);
}

TEST_F(MainFormTest, eachDisplayKeepsItsOwnBackdrop)
{
    auto on = [this](const char* folder) {
        lumet::MainFormServices s = services();
        s.displayFolder = QString::fromLatin1(folder);
        auto form = std::make_unique<lumet::TMainForm>(s);
        form->FormCreate();
        return form;
    };
    auto first = on("display-0");
    auto second = on("display-1");
    const QString firstBackdrop = m_tempDir + QStringLiteral("display-0/_bg.tmp");
    EXPECT_EQ(first->stage().BackdropFile(), firstBackdrop);
    EXPECT_EQ(second->stage().BackdropFile(), m_tempDir + QStringLiteral("display-1/_bg.tmp"));
    // The folder is the user's alone.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_FALSE(QFileInfo(m_tempDir + QStringLiteral("display-0")).permissions() & others);
    QFile backdrop(firstBackdrop);
    ASSERT_TRUE(backdrop.open(QIODevice::WriteOnly));
    backdrop.close();

    // The second session ends: the first one's backdrop stays.
    second->FormDestroy();
    EXPECT_TRUE(QFile::exists(firstBackdrop));
    EXPECT_FALSE(QFileInfo::exists(m_tempDir + QStringLiteral("display-1")));
    first->FormDestroy();
    EXPECT_FALSE(QFile::exists(firstBackdrop));
}

TEST_F(MainFormTest, exitStoresTheFourValuesAndRemovesTheBackdrop)
{
    writeSettings("\"Left\"=dword:00000064\r\n\"Top\"=dword:00000032\r\n"
                  "\"LumetFile\"=\"/old.swf\"\r\n\"AlarmClock\"=dword:00000001");
    QFile backdrop(m_tempDir + QStringLiteral("_bg.tmp"));
    ASSERT_TRUE(backdrop.open(QIODevice::WriteOnly));
    backdrop.close();

    auto form = makeForm();
    int closed = 0;
    QObject::connect(form.get(), &lumet::TMainForm::closed, form.get(), [&closed] { ++closed; });
    form->FormCreate();
    form->stage().setCorner({12, form->stage().StageTop()});
    form->MExit->trigger();
    form->MExit->trigger(); // a second close does nothing more
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(form->isClosed());
    const int writesBefore = m_storage.writes;
    form->FormDestroy();

    // The four go to the file in one replace: a kill leaves all or none.
    EXPECT_EQ(m_storage.writes, writesBefore + 1);
    EXPECT_FALSE(QFile::exists(m_tempDir + QStringLiteral("_bg.tmp")));
    EXPECT_EQ(storedInteger(Left), 12);
    EXPECT_EQ(storedInteger(Top), 50);
    EXPECT_EQ(storedInteger(ShowLumet), 0);
    EXPECT_EQ(storedString(LumetFile), QString());
    // The clock values belong to the options dialog and are left as they were.
    EXPECT_EQ(storedInteger(AlarmClock), 1);
}

// A close request of the window manager (Alt+F4, its window menu) reaches
// the stage as a close event: the character stays, lumet runs on and stores
// nothing; "Exit" afterwards still ends it.
TEST_F(MainFormTest, aCloseRequestOfTheWindowManagerIsIgnored)
{
    writeSettingsOfThisFolder("\"Left\"=dword:00000064\r\n\"Top\"=dword:00000032");
    auto form = startForm();
    int closed = 0;
    QObject::connect(form.get(), &lumet::TMainForm::closed, form.get(), [&closed] { ++closed; });
    const QByteArray before = m_storage.content;

    EXPECT_FALSE(form->close());
    EXPECT_EQ(closed, 0);
    EXPECT_FALSE(form->isClosed());
    EXPECT_EQ(m_storage.content, before);
    EXPECT_TRUE(form->MExit->isEnabled());

    form->MExit->trigger();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(form->isClosed());
}

// Start and exit on the real settings file under LUMET_STEP_ROOT, as the test
// below has them killed, in a process of its own. The stored character is
// missing, so the four values all change: it is hidden, forgotten and moved.
TEST_F(MainFormTest, DISABLED_exitOnARealSettingsFile)
{
    const QString root = qEnvironmentVariable("LUMET_STEP_ROOT");
    ASSERT_FALSE(root.isEmpty());
    FileRegistryStorage storage(root + QStringLiteral("/registry.reg"));
    lumet::MainFormServices s = services();
    s.registry.storage = &storage;
    s.programDir = root + QStringLiteral("/app/");
    lumet::TMainForm form(s);
    form.FormCreate();
    form.stage().setCorner({12, 34});
    form.MExit->trigger();
    form.FormDestroy();
}

TEST_F(MainFormTest, exitKilledAtAnyRenameStoresTheFourValuesOrNone)
{
    const QString root = m_dir.path();
    const QString settings = root + QStringLiteral("/registry.reg");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/app/Lumets")));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/app/ScreenSaver")));
    FileRegistryStorage storage(settings);
    const auto stored = [&storage](const QString& name) -> QVariant {
        TRegistry key(RegistryBackends{&storage, nullptr, nullptr});
        key.SetRootKey(RootKey::LocalMachine);
        if (!key.OpenKey(LumetKey, false) || !key.ValueExists(name))
            return {};
        return name == LumetFile ? QVariant(key.ReadString(name)) : QVariant(key.ReadInteger(name));
    };
    struct Value
    {
        QString name;
        QVariant before;
        QVariant after;
    };
    const Value values[] = {{ShowLumet, 1, 0},
                            {LumetFile, QStringLiteral("/old.swf"), QString()},
                            {Left, 100, 12},
                            {Top, 50, 34}};

    const int calls = killAtEachPut(
        QStringLiteral("MainFormTest.DISABLED_exitOnARealSettingsFile"), root, 20,
        [&] {
            writeFile(settings, "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Lumet]\r\n"
                                "\"ApplicationDir\"=\"" +
                                    (root + QStringLiteral("/app/")).toUtf8() +
                                    "\"\r\n\"ShowLumet\"=dword:00000001\r\n"
                                    "\"LumetFile\"=\"/old.swf\"\r\n\"Left\"=dword:00000064\r\n"
                                    "\"Top\"=dword:00000032\r\n\"AlarmClock\"=dword:00000001\r\n");
        },
        [&](bool finished) {
            int after = 0;
            for (const Value& v : values) {
                const QVariant now = stored(v.name);
                EXPECT_TRUE(now == v.before || now == v.after)
                    << v.name.toStdString() << " is " << now.toString().toStdString();
                after += now == v.after;
            }
            EXPECT_TRUE(after == 0 || after == static_cast<int>(std::size(values)))
                << after << " of the four were stored";
            EXPECT_TRUE(after > 0 || !finished);
            // What exit does not write is kept.
            EXPECT_EQ(stored(AlarmClock), QVariant(1));
        });
    EXPECT_GE(calls, 1);
}

TEST_F(MainFormTest, aSettingsFileThatCannotBeReadIsSaidOnceAndNeverWritten)
{
    m_storage.failRead = true;
    m_storage.readErrorText = QStringLiteral("Cannot open file /c/registry.reg. Permission denied");
    const QByteArray before = m_storage.content;
    auto form = makeForm();
    form->FormCreate();
    EXPECT_EQ(m_messages.shown,
              QStringList{QStringLiteral("Cannot open file /c/registry.reg. Permission denied")});
    // It goes on as with a key that does not open: no character, no setup.
    EXPECT_FALSE(form->ShowLumet);
    EXPECT_TRUE(form->CommandsEnabled);
    form->requestClose();
    form->FormDestroy();
    EXPECT_EQ(m_messages.shown.size(), 1);
    EXPECT_EQ(m_storage.content, before);
    EXPECT_EQ(m_storage.writes, 0);
}

TEST_F(MainFormTest, exitWithAnUnopenableKeyStoresNothingSilently)
{
    auto form = makeForm();
    form->FormCreate();
    // Set only now, so that start-up reads its settings normally and just the storing at close
    // meets the failure.
    m_storage.failRead = true;
    // Taken after start-up, which may itself write to the storage.
    const QByteArray before = m_storage.content;
    form->requestClose();
    form->FormDestroy();
    EXPECT_EQ(m_storage.content, before);
    EXPECT_TRUE(m_messages.shown.isEmpty());
}

TEST_F(MainFormTest, updateMenuStateNeverRestartsARunningTimer)
{
    auto form = makeForm();
    form->FormCreate();
    form->AlarmClock = true;
    form->UpdateMenuState();
    ASSERT_TRUE(form->Timer1.isActive());
    // Starting a running QTimer registers it anew under another id. An unchanged id therefore
    // shows that the current interval was not cut short, which would otherwise put off the next
    // tick at every menu update.
    const int id = form->Timer1.timerId();
    form->UpdateMenuState();
    EXPECT_EQ(form->Timer1.timerId(), id);
    form->AlarmClock = false;
    form->UpdateMenuState();
    EXPECT_FALSE(form->Timer1.isActive());
}

TEST_F(MainFormTest, startUpLoadsThePlugInsAndTimer1ChimesWithTheStoredSettings)
{
    {
        // The block closes this key before the form opens its own on the same storage.
        TRegistry key(RegistryBackends{&m_storage, nullptr, nullptr});
        key.SetRootKey(RootKey::LocalMachine);
        ASSERT_TRUE(key.OpenKey(LumetKey, true));
        key.WriteBool(QStringLiteral("AlarmClock"), true);
        key.WriteInteger(QStringLiteral("ClockSound"), 1);
    }
    auto form = makeForm();
    form->FormCreate();
    EXPECT_TRUE(m_libraries.log.contains(QStringLiteral("load in_mp3.so failed")));
    ASSERT_TRUE(form->Timer1.isActive());

    // A tick on the full hour strikes the ding through the sound library,
    // which this program folder lacks.
    m_clock.current = QDateTime(QDate(2026, 3, 1), QTime(13, 0, 0));
    // The wait below ends at the first message, so any left from start-up have to go.
    m_messages.shown.clear();
    // With an interval of 0 the timer fires on each pass of the event loop, so no real second is
    // waited for. The fake clock stands still at 13:00:00, and the single message at the end shows
    // that repeated ticks in that second chime once.
    form->Timer1.setInterval(0);
    QElapsedTimer waited;
    waited.start();
    while (m_messages.shown.isEmpty() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    for (int i = 0; i < 20; ++i) // further ticks in the same second chime no more
        QCoreApplication::processEvents();
    EXPECT_EQ(m_messages.shown, QStringList{QStringLiteral("Failed to load 'Sound.dll'.")});

    form->requestClose();
    // Closing alone, without FormDestroy, must already have released every library handle.
    EXPECT_EQ(m_libraries.openHandles, 0);
}

TEST_F(MainFormTest, taskTimerCommandTogglesTheFlagButAnEmptyTableKeepsItOff)
{
    auto form = makeForm();
    form->FormCreate();
    form->MStartTimer->trigger();
    // The command flips the flag even though there is nothing to run. Caption and timer follow the
    // table as well, so both still say off, and the second trigger flips the flag back instead of
    // starting anything.
    EXPECT_TRUE(form->StartTask);
    EXPECT_EQ(form->MStartTimer->text(), QStringLiteral("Start Task Timer"));
    EXPECT_FALSE(form->Timer2.isActive());
    form->MStartTimer->trigger();
    EXPECT_FALSE(form->StartTask);
    form->requestClose();
    form->FormDestroy();
    EXPECT_EQ(storedInteger(StartTask), std::nullopt); // the flag is never stored
}

TEST_F(MainFormTest, aboutBoxIsAModalStep)
{
    auto form = makeForm();
    form->FormCreate();
    lumet::TAboutForm about(m_launcher, form.get());
    form->setAboutForm(&about);

    bool seen = false;
    QList<bool> enabledWhileOpen;
    QTimer::singleShot(0, form.get(), [&] {
        QWidget* modal = QApplication::activeModalWidget();
        seen = modal == &about;
        enabledWhileOpen.append(form->CommandsEnabled);
        for (QAction* a : commands(*form))
            enabledWhileOpen.append(a->isEnabled());
        about.findChild<QPushButton*>(QStringLiteral("OKButton"))->click();
    });
    form->MAbout->trigger();

    EXPECT_TRUE(seen);
    EXPECT_EQ(about.result(), 1);
    EXPECT_FALSE(enabledWhileOpen.contains(true));
    EXPECT_TRUE(form->CommandsEnabled);
    for (QAction* a : commands(*form))
        EXPECT_TRUE(a->isEnabled());
}

TEST_F(MainFormTest, modalStepThatThrowsStillEnablesTheCommands)
{
    auto form = makeForm();
    form->FormCreate();
    // The commands must come back on while the exception passes through, and the caller must still
    // receive it.
    EXPECT_THROW(form->RunModalStep([] { throw EFOpenError(QStringLiteral("/x")); }), EFOpenError);
    EXPECT_TRUE(form->CommandsEnabled);
    EXPECT_TRUE(form->MExit->isEnabled());
}

TEST_F(MainFormTest, screenSaverCommandUsesTheLauncherAndStaysSilent)
{
    auto form = makeForm();
    form->FormCreate();
    form->MStartScreenSavers->trigger(); // no nimbra anywhere
    EXPECT_TRUE(m_launcher.started.isEmpty());
    EXPECT_TRUE(m_messages.shown.isEmpty());

    m_launcher.executables.insert(m_programDir + QStringLiteral("nimbra"));
    form->MStartScreenSavers->trigger();
    ASSERT_EQ(m_launcher.started.size(), 1);
    EXPECT_EQ(m_launcher.started[0].program, m_programDir + QStringLiteral("nimbra"));
}

TEST_F(MainFormTest, dateAndTimeOpensTheDesktopsToolOrSaysThereIsNone)
{
    const EnvScope desktop("XDG_CURRENT_DESKTOP", QByteArray("MATE"));
    auto form = makeForm();
    form->FormCreate();
    bool commandsWhileShown = true;
    m_messages.onShow = [&](const QString&) { commandsWhileShown = form->MExit->isEnabled(); };
    form->MDateTime->trigger(); // no tool anywhere
    EXPECT_TRUE(m_launcher.started.isEmpty());
    EXPECT_EQ(m_messages.shown,
              QStringList{QStringLiteral("No date and time settings program was found.")});
    EXPECT_EQ(m_messages.captions, QStringList{QStringLiteral("Lumet")});
    EXPECT_FALSE(commandsWhileShown);
    EXPECT_TRUE(form->MExit->isEnabled());

    m_launcher.onPath[QStringLiteral("lxqt-admin-time")] =
        QStringLiteral("/usr/bin/lxqt-admin-time");
    m_launcher.onPath[QStringLiteral("mate-time-admin")] =
        QStringLiteral("/usr/bin/mate-time-admin");
    form->MDateTime->trigger();
    ASSERT_EQ(m_launcher.started.size(), 1);
    EXPECT_EQ(m_launcher.started[0].program, QStringLiteral("/usr/bin/mate-time-admin"));
    EXPECT_EQ(m_messages.shown.size(), 1);
}

TEST_F(MainFormTest, aboutLinkShowsAndOpensTheMakersAddress)
{
    const QString address = QStringLiteral("https://www.orvane.example/lumet/");
    lumet::TAboutForm about(m_launcher);
    auto* link = about.findChild<QLabel*>(QStringLiteral("Label5"));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->text(), address);

    // A left click on the label, as the user makes it.
    const QPointF inside(link->width() / 2.0, link->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, inside, link->mapToGlobal(inside), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, link->mapToGlobal(inside),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(link, &press);
    QCoreApplication::sendEvent(link, &release);
    EXPECT_EQ(m_launcher.openedUrls, QList<QUrl>{QUrl(address)});
}

TEST_F(MainFormTest, aboutBoxHasItsOneSizeAndRoomForEveryControl)
{
    lumet::TAboutForm about(m_launcher);
    about.show();
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(about.size(), QSize(265, 195));
    EXPECT_EQ(about.minimumSize(), about.maximumSize());
    // Nothing is cut off: each control gets at least the room it asks for,
    // inside the box.
    for (const char* name : {"ProductName", "Version", "ProgramIcon", "Label5", "OKButton"}) {
        auto* control = about.findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_TRUE(control) << name;
        const QRect area(control->mapTo(&about, QPoint(0, 0)), control->size());
        EXPECT_TRUE(about.rect().contains(area)) << name;
        EXPECT_GE(control->width(), control->minimumSizeHint().width()) << name;
        EXPECT_GE(control->height(), control->minimumSizeHint().height()) << name;
    }
    EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("ProgramIcon"))->size(), QSize(48, 48));
}

TEST_F(MainFormTest, everyWindowIsKeptOutOfTheTaskbarBeforeItIsMapped)
{
    auto form = makeForm();
    form->FormCreate();
    // A plain dialog, with nothing of this program in it, must get the hint as well, so the hint
    // cannot depend on the window's class.
    QDialog dialog;
    dialog.show();
    form->show();
    // A widget has a window handle only once its native window exists, hence the show calls above.
    ASSERT_TRUE(m_hints.hinted.contains(dialog.windowHandle()));
    ASSERT_TRUE(m_hints.hinted.contains(form->windowHandle()));
    // The two lists run in parallel: entry i tells whether window i was already visible when it
    // was hinted.
    for (qsizetype i = 0; i < m_hints.hinted.size(); ++i)
        EXPECT_FALSE(m_hints.hintedWhileVisible[i]);
}

} // namespace
