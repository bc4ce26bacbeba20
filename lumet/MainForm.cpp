// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainForm.h"
#include "platform/x11/RegularFile.h"
#include "shared/Errors.h"

#include "AboutForm.h"
#include "DesktopCommands.h"
#include "MenuState.h"
#include "lumet/characters/CharacterLibrary.h"
#include "lumet/options/OptionsForm.h"
#include "lumet/sound/SoundSystem.h"
#include "lumet/tasks/AutoTask.h"
#include "lumet/tasks/TaskScheduler.h"
#include "platform/MessageBox.h"
#include "platform/ProgramLauncher.h"
#include "platform/StageDesktop.h"
#include "platform/TempFolder.h"
#include "platform/TrayPresence.h"
#include "platform/WindowHints.h"
#include "shared/DataFolder.h"
#include "shared/FirstStart.h"
#include "shared/Settings.h"
#include "shared/Swfinf.h"
#include "shared/ui/ProgramApplication.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QUrl>
#include <QWindow>

namespace lumet {

namespace {

QString withSlash(const QString& dir)
{
    return dir.isEmpty() || dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

// The user's own data folder (the program folder may be shared and
// read-only); a test gives one of its own.
QString userDataDir(const MainFormServices& services)
{
    return services.dataDir.isEmpty() ? DataFolder::forUser().path() : withSlash(services.dataDir);
}

void setRunning(QTimer& timer, bool running)
{
    if (!running)
        timer.stop();
    else if (!timer.isActive())
        timer.start(); // start() on a running timer would restart its second
}

} // namespace

TMainForm::TMainForm(const MainFormServices& services, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint), m_services(services)
{
    setObjectName(QStringLiteral("TMainForm"));
    setWindowTitle(QStringLiteral("Lumet"));
    setGeometry(549, 226, 348, 280);

    for (QTimer* timer : {&Timer1, &Timer2})
        timer->setInterval(1000);
    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer2.setObjectName(QStringLiteral("Timer2"));

    m_sound = std::make_unique<SoundSystem>(*m_services.libraries, *m_services.messages,
                                            *m_services.clock, this);
    connect(&Timer1, &QTimer::timeout, this, [this] { m_sound->chime().Timer1Timer(); });

    StageServices stage;
    stage.registry = m_services.registry;
    stage.desktop = m_services.stageDesktop;
    stage.makeView = m_services.makeStageView;
    stage.compositor = m_services.compositor;
    stage.pageBase = QUrl::fromLocalFile(withSlash(m_services.programDir) + QStringLiteral("web/"));
    m_stage = std::make_unique<Stage>(
        *this, std::move(stage),
        StageCharacter{[this] { return ShowLumet; }, [this] { return LumetFile; }});
    connect(m_stage.get(), &Stage::menuRequested, this, &TMainForm::popupMenu);

    TaskSchedulerServices tasks;
    tasks.clock = m_services.clock;
    tasks.clockChanges = m_services.clockChanges;
    tasks.shell = m_services.shell;
    tasks.power = m_services.power;
    tasks.playSoundReference = [this](const QString& reference) {
        m_sound->PlaySoundReference(reference);
    };
    tasks.taskTimerOn = [this] { return StartTask; };
    tasks.runModalStep = [this](const std::function<void()>& step) { RunModalStep(step); };
    tasks.showMessage = [this](const QString& text) { showLumetBox(text); };
    m_scheduler = std::make_unique<TaskScheduler>(std::move(tasks));
    m_scheduler->drive(Timer2);
    connect(m_scheduler.get(), &TaskScheduler::ticked, this, &TMainForm::Timer2Timer);

    buildMenu();

    CharacterServices characters;
    characters.registry = m_services.registry;
    characters.messages = m_services.messages;
    characters.openDialog = m_services.openDialog;
    characters.programDir = withSlash(m_services.programDir);
    characters.dataDir = userDataDir(m_services);
    characters.owner = this;
    CharacterHost& host = *this;
    m_characters = std::make_unique<CharacterCommands>(
        std::move(characters), host, *m_stage,
        CharacterMenu{MLumetFile->menu(), N3, ImageList1.icon(ImageList::File),
                      ImageList1.icon(ImageList::CheckedFile)});

    TrayIcon1.setObjectName(QStringLiteral("TrayIcon1"));
    TrayIcon1.setIcon(ImageList::programIcon());
    TrayIcon1.setToolTip(QStringLiteral("Lumet"));
    connect(&TrayIcon1, &QSystemTrayIcon::activated, this, &TMainForm::onTrayActivated);
    // Panels that host status-notifier items (Xfce, MATE, KDE) draw the menu
    // themselves from a copy Qt exports over D-Bus, kept in step with every
    // caption, icon and enabled flag; the host asks for it (aboutToShow)
    // instead of sending a click. Qt makes that copy only for such a tray,
    // as the menu's platform menu. An XEmbed tray keeps the menu of our own
    // on the right release (eventFilter), so it is not handed the menu,
    // which it would open on the press.
    TrayIcon1.setContextMenu(&PopupMenu1);
    m_trayMenuExported = PopupMenu1.platformMenu() != nullptr;
    if (!m_trayMenuExported)
        TrayIcon1.setContextMenu(nullptr);
    connect(&PopupMenu1, &QMenu::aboutToShow, this, &TMainForm::bringModalStepForward);
    TrayIcon1.show();
}

TMainForm::~TMainForm()
{
    // The exit sequence also runs when the window goes away without having
    // been closed (an early return from the entry point).
    FormClose();
    FormDestroy();
    if (qApp)
        qApp->removeEventFilter(this);
}

void TMainForm::buildMenu()
{
    PopupMenu1.setObjectName(QStringLiteral("PopupMenu1"));
    auto add = [this](QMenu* menu, const char* name, const QString& caption, int image) {
        QAction* action = menu->addAction(ImageList1.icon(image), caption);
        action->setObjectName(QString::fromLatin1(name));
        // Captions are shown as they are: no "&" turns into an accelerator.
        action->setIconVisibleInMenu(true);
        return action;
    };
    auto separator = [](QMenu* menu, const char* name) {
        QAction* action = menu->addSeparator();
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };

    MAbout = add(&PopupMenu1, "MAbout", QStringLiteral("About ..."), ImageList::About);
    N1 = separator(&PopupMenu1, "N1");
    auto* lumetFiles = new QMenu(QStringLiteral("Lumet Files"), &PopupMenu1);
    lumetFiles->setObjectName(QStringLiteral("MLumetFileMenu"));
    lumetFiles->setIcon(ImageList1.icon(ImageList::LumetFiles));
    MLumetFile = PopupMenu1.addMenu(lumetFiles);
    MLumetFile->setObjectName(QStringLiteral("MLumetFile"));
    // The file items that start-up generates go above N3.
    N3 = separator(lumetFiles, "N3");
    MSelectLumet = add(lumetFiles, "MSelectLumet", QStringLiteral("Select Lumet File..."),
                       ImageList::SelectFile);
    MShowLumet = add(&PopupMenu1, "MShowLumet", QStringLiteral("Hide Lumet"), ImageList::ShowLumet);
    MStartScreenSavers = add(&PopupMenu1, "MStartScreenSavers",
                             QStringLiteral("Start Screen Saver"), ImageList::ScreenSaver);
    MStartTimer =
        add(&PopupMenu1, "MStartTimer", QStringLiteral("Start Task Timer"), ImageList::TaskTimer);
    MDateTime =
        add(&PopupMenu1, "MDateTime", QStringLiteral("Date and Time ..."), ImageList::DateTime);
    MOptions = add(&PopupMenu1, "MOptions", QStringLiteral("Options ..."), ImageList::Options);
    N2 = separator(&PopupMenu1, "N2");
    MExit = add(&PopupMenu1, "MExit", QStringLiteral("Exit"), ImageList::Exit);

    connect(MAbout, &QAction::triggered, this, &TMainForm::MAboutClick);
    connect(MStartScreenSavers, &QAction::triggered, this, &TMainForm::MStartScreenSaversClick);
    connect(MStartTimer, &QAction::triggered, this, &TMainForm::MStartTimerClick);
    connect(MDateTime, &QAction::triggered, this, &TMainForm::MDateTimeClick);
    connect(MOptions, &QAction::triggered, this, &TMainForm::MOptionsClick);
    connect(MExit, &QAction::triggered, this, &TMainForm::MExitClick);
    connect(MSelectLumet, &QAction::triggered, this, &TMainForm::MSelectLumetClick);
    connect(MShowLumet, &QAction::triggered, this, &TMainForm::MShowLumetClick);

    // Nothing is enabled before start-up has finished.
    for (QAction* item : {MAbout, MLumetFile, MShowLumet, MStartScreenSavers, MStartTimer,
                          MDateTime, MOptions, MExit})
        item->setEnabled(false);
}

void TMainForm::reportError(const QString& message)
{
    if (m_services.messages)
        m_services.messages->showMessage(this, message);
}

void TMainForm::runStep(const std::function<void()>& step)
{
    try {
        step();
    } catch (...) {
        reportError(CurrentExceptionMessage());
    }
}

void TMainForm::FormCreate()
{
    // 1. No taskbar button: every window of the program is marked at each
    // show (the filter also sees the tray icon's mouse buttons).
    qApp->installEventFilter(this);

    // 2. The private temporary folder and the backdrop file in it.
    runStep([this] {
        TempDir =
            withSlash(m_services.tempFolder ? m_services.tempFolder->userTempDir() : QString());
        if (TempDir.isEmpty()) {
            m_stage->setBackdropFile(QString());
            return;
        }
        QString folder = TempDir;
        if (!m_services.displayFolder.isEmpty()) {
            folder += m_services.displayFolder + QLatin1Char('/');
            // A folder that cannot be made shows as a backdrop that cannot
            // be written, at the build.
            QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        m_stage->setBackdropFile(folder + QStringLiteral("_bg.tmp"));
    });

    // 3. The program folder, and the user's data folder for what the user
    // keeps (the program folder may be shared and read-only).
    ProgramDir = withSlash(m_services.programDir);
    DataDir = userDataDir(m_services);

    // 4. The random choices of the character library start from the time.
    m_characters->seedRandom(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));

    // 5. Settings.
    runStep([this] { readSettings(); });

    // 6. No command yet. (The stage starts with no drag under way and no
    // desktop picture or colour seen.)
    CommandsEnabled = false;

    // 7. The "Lumet Files" submenu from the library.
    runStep([this] { m_characters->buildLumetItems(); });
    // 8. The stage, when the character is shown (the build starts Timer3).
    if (ShowLumet)
        runStep([this] {
            // A stage that could not be built is not shown: the menu offers
            // "Show Lumet", which builds it again.
            auto hidden = qScopeGuard([this] { ShowLumet = false; });
            PlaceStage(StageRule::Startup, GetSwfInfo(LumetFile));
            BuildStage();
            hidden.dismiss();
        });
    // 9. The stage lives on the desktop layer.
    runStep([this] {
        winId(); // the native window must exist before its type is set
        if (m_services.stageDesktop)
            m_services.stageDesktop->makeDesktopWindow(windowHandle());
        raise();
    });
    // 10. The plug-ins are handed the native window, which exists by now.
    runStep([this] { m_sound->loadPlugins(winId()); });
    // 11. The task table from the user's "Tasks.lit"; a missing file (a user
    //     who never saved a task) is an empty table.
    Tasks = std::make_unique<TAutoTask>();
    m_scheduler->setTable(Tasks.get());
    runStep([this] { loadTasks(); });

    // 12. Only now may the menu's commands run.
    CommandsEnabled = true;
    UpdateMenuState();
}

void TMainForm::readSettings()
{
    TRegistry key(m_services.registry);
    key.SetRootKey(RootKey::LocalMachine);
    if (!key.OpenKey(SettingsKeys::LumetKey, true)) {
        // Nothing is read and there is no first-start setup. A settings file
        // that is there but cannot be read is said once, here; later opens
        // fail as quietly as for a key that cannot be made.
        if (!key.FileError().isEmpty())
            throw Exception(key.FileError());
        return;
    }

    // A value stored with the wrong type is reported with its name and then
    // treated as absent: one bad value must not cost the rest of start-up.
    const Settings::ReportingReader read(key, Settings::Reader::LumetStart,
                                         [this](const QString& message) { reportError(message); });
    const QString applicationDir = read.get<Settings::ApplicationDir>();
    ShowLumet = read.get<Settings::ShowLumet>();
    // Without a tray a hidden character would leave nothing to click.
    if (!trayExists())
        ShowLumet = true;
    const int playMode = read.get<Settings::LumetPlayMode>();
    runStep([&] { LumetFile = ChooseLumetFile(playMode); });
    if (LumetFile.isEmpty() || !isRegularFile(LumetFile)) {
        LumetFile.clear();
        ShowLumet = false;
    }
    StageCorner corner;
    corner.left = read.get<Settings::Left>();
    corner.top = read.get<Settings::Top>();
    m_stage->setCorner(corner);
    if (FirstStartSetupNeeded(applicationDir, ProgramDir))
        runStep([&] { RunFirstStartSetup(key, ProgramDir, DataFolder(DataDir)); });
    AlarmClock = read.get<Settings::AlarmClock>();
    ClockSound = read.get<Settings::ClockSound>();
    ClockDingIndex = read.get<Settings::ClockDingIndex>();
    ClockRingIndex = read.get<Settings::ClockRingIndex>();
    ClockMusicFile = read.get<Settings::ClockMusicFile>();
    StartTask = read.get<Settings::StartTask>();
    key.CloseKey();
}

int TMainForm::taskCount() const
{
    return Tasks ? Tasks->Count : 0;
}

QString TMainForm::tasksFile() const
{
    return DataFolder(DataDir).taskFile();
}

// A file that cannot be read throws before the table changes, so the table
// stays empty and start-up shows the error once.
void TMainForm::loadTasks()
{
    if (Tasks)
        Tasks->LoadFromFile(tasksFile());
}

void TMainForm::ReloadTasks()
{
    Timer2.stop();
    if (!Tasks)
        return;
    Tasks->Clear();
    runStep([this] { loadTasks(); });
}

void TMainForm::setHintForm(IHintWindow* form)
{
    m_scheduler->setHintWindow(form);
}

void TMainForm::Timer2Timer()
{
    m_scheduler->Timer2Timer();
}

void TMainForm::RunTask(int task)
{
    m_scheduler->RunTask(task);
}

void TMainForm::ShutdownComputer(bool powerOff)
{
    m_scheduler->ShutdownComputer(powerOff);
}

void TMainForm::UpdateMenuState()
{
    m_sound->chime().setSettings(
        {AlarmClock, ClockSound, ClockDingIndex, ClockRingIndex, ClockMusicFile});
    const MenuState state =
        ComputeMenuState({ShowLumet, CommandsEnabled, AlarmClock, StartTask, taskCount()});
    MShowLumet->setText(state.showLumetCaption);
    for (QAction* item :
         {MAbout, MLumetFile, MShowLumet, MStartScreenSavers, MStartTimer, MDateTime, MExit})
        item->setEnabled(state.commandsEnabled);
    // Without the dialog a command that did nothing would only mislead.
    MOptions->setEnabled(state.commandsEnabled && m_optionsForm);

    setRunning(Timer1, state.chimeTimer);
    MStartTimer->setText(state.startTimerCaption);
    // A timer started afresh ticks within a second, as it was made; its ticks
    // then wait for the next minute (TaskScheduler::drive).
    if (state.taskTimer && !Timer2.isActive())
        Timer2.setInterval(1000);
    setRunning(Timer2, state.taskTimer);
}

void TMainForm::RunModalStep(const std::function<void()>& step)
{
    // Steps nest (a reminder falls due while a dialog is up): the commands
    // come back only when the outermost one ends.
    ++m_modalSteps;
    CommandsEnabled = false;
    UpdateMenuState();
    auto restore = qScopeGuard([this] {
        if (--m_modalSteps > 0)
            return;
        CommandsEnabled = true;
        UpdateMenuState();
    });
    step();
}

void TMainForm::MAboutClick()
{
    if (!m_aboutForm)
        return;
    RunModalStep([this] {
        // Modal to the main window only: the tray icon and its menu stay
        // usable while the box is up (with every command disabled).
        m_aboutForm->setWindowModality(Qt::WindowModal);
        m_aboutForm->exec();
    });
}

void TMainForm::MStartScreenSaversClick()
{
    if (m_services.launcher)
        StartScreenSaver(*m_services.launcher, ProgramDir); // failure is silent
}

void TMainForm::MStartTimerClick()
{
    StartTask = !StartTask; // not stored: the next start reads "StartTask" again
    UpdateMenuState();
}

void TMainForm::MDateTimeClick()
{
    if (!m_services.launcher ||
        OpenDateTimeSettings(*m_services.launcher, qEnvironmentVariable("XDG_CURRENT_DESKTOP")))
        return;
    showLumetBox(QStringLiteral("No date and time settings program was found."));
}

void TMainForm::setOptionsForm(TOptionsForm* form)
{
    m_optionsForm = form;
    UpdateMenuState();
}

void TMainForm::MOptionsClick()
{
    if (!m_optionsForm || m_optionsForm->isVisible())
        return; // never a second, nested run of the one dialog
    TOptionsForm& options = *m_optionsForm;
    RunModalStep([this, &options] {
        options.setStartTask(StartTask);
        // Modal to the main window only, like the About box: the tray menu
        // still opens, with every command disabled.
        options.setWindowModality(Qt::WindowModal);
        if (options.exec() != TOptionsForm::ResultOk)
            return;
        const ChimeValues chime = options.chime();
        AlarmClock = chime.AlarmClock;
        ClockSound = chime.ClockSound;
        ClockDingIndex = chime.ClockDingIndex;
        ClockRingIndex = chime.ClockRingIndex;
        ClockMusicFile = chime.ClockMusicFile;
        StartTask = options.startTask();
        ReloadTasks();
    });
}

void TMainForm::MExitClick()
{
    requestClose();
}

void TMainForm::requestClose()
{
    if (m_closed)
        return;
    m_closed = true;
    FormClose();
    hide();
    Q_EMIT closed();
}

void TMainForm::FormClose()
{
    if (m_formClosed)
        return;
    m_formClosed = true;
    m_sound->unloadPlugins();
    // The table is not written back: only the options dialog writes the file.
    Timer2.stop();
    m_scheduler->setTable(nullptr);
    Tasks.reset();
}

void TMainForm::FormDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    if (!m_stage->BackdropFile().isEmpty()) {
        QFile::remove(m_stage->BackdropFile()); // a file that cannot be removed is left
        if (!m_services.displayFolder.isEmpty())
            QDir().rmdir(QFileInfo(m_stage->BackdropFile()).path()); // only when empty
    }

    runStep([this] {
        TRegistry key(m_services.registry);
        key.SetRootKey(RootKey::LocalMachine);
        if (!key.OpenKey(SettingsKeys::LumetKey, true))
            return; // nothing is stored, no message
        key.BeginBatch();
        Settings::Write<Settings::ShowLumet>(key, ShowLumet);
        Settings::Write<Settings::LumetFile>(key, LumetFile);
        Settings::Write<Settings::Left>(key, m_stage->StageLeft());
        Settings::Write<Settings::Top>(key, m_stage->StageTop());
        key.CommitBatch();
        key.CloseKey();
    });
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // The stage is the character, not a window to close: a close request of
    // the window manager (Alt+F4, its window menu, _NET_CLOSE_WINDOW) that
    // reaches it anyway changes nothing. lumet ends by "Exit", a signal or
    // the end of the session, all through requestClose.
    if (!m_closed) {
        event->ignore();
        return;
    }
    event->accept();
}

void TMainForm::bringModalStepForward()
{
    // The step's window may have been minimised; with every command
    // disabled the tray is the only way back to it.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->setWindowState(modal->windowState() & ~Qt::WindowMinimized);
        modal->raise();
        modal->activateWindow();
    }
}

void TMainForm::popupMenu(const QPoint& at)
{
    bringModalStepForward();
    PopupMenu1.popup(at);
}

bool TMainForm::trayExists() const
{
    return !m_services.tray || m_services.tray->available();
}

void TMainForm::laterStartRequested()
{
    if (m_closed || trayExists())
        return; // the running instance is left alone
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
        return;
    }
    if (!CommandsEnabled)
        return; // start-up has not finished; it shows the character itself
    if (ShowLumet)
        raise();
    else
        MShowLumetClick();
}

void TMainForm::tellIfNoTray()
{
    if (m_closed || trayExists())
        return;
    showLumetBox(QStringLiteral("No notification area was found. Right-click "
                                "the character to open Lumet's menu."));
}

void TMainForm::showLumetBox(const QString& text)
{
    RunModalStep([this, &text] {
        m_services.messages->showBox(this, QStringLiteral("Lumet"), text, IMessageBox::Icon::None);
    });
}

void TMainForm::onTrayActivated(QSystemTrayIcon::ActivationReason reason)
{
    bringModalStepForward();
    if (reason != QSystemTrayIcon::Context || m_trayMenuExported)
        return; // left clicks do nothing; a host with the exported menu shows it
    if (QGuiApplication::mouseButtons() & Qt::RightButton) {
        // The icon reported the press; the menu opens on the release.
        m_trayMenuOnRelease = true;
    } else {
        // A tray host that sends its own menu request has no button state.
        popupMenu(QCursor::pos());
    }
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (ApplicationEvents1Message(watched, event))
        return true;
    switch (event->type()) {
    case QEvent::Show:
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow()) {
            const Qt::WindowType type = widget->windowType();
            if (type != Qt::Popup && type != Qt::ToolTip && m_services.windowHints)
                m_services.windowHints->skipTaskbar(widget->windowHandle());
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_trayMenuOnRelease && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            m_trayMenuOnRelease = false;
            const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            // Opened after the release has been fully handled, so that the
            // release itself cannot pick an item of the new menu.
            QTimer::singleShot(0, this, [this, at] { popupMenu(at); });
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace lumet
