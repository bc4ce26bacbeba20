// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ImageList.h"
#include "lumet/characters/CharacterCommands.h"
#include "lumet/stage/Stage.h"
#include "shared/Registry.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class IClock;
class IClockChanges;
class ICompositorWatch;
class IFileOpenDialog;
class ILibraryLoader;
class IHintWindow;
class IMessageBox;
class IPower;
class IProgramLauncher;
class IShell;
class IStageDesktop;
class IStageView;
class ITempFolder;
class ITrayPresence;
class IWindowHints;
class SoundSystem;
class TAutoTask;
class TaskScheduler;
struct TSwfInfo;

namespace lumet {

class TAboutForm;
class TOptionsForm;

// What the main window works with. Not owned; all must outlive it.
struct MainFormServices
{
    RegistryBackends registry;
    IMessageBox* messages = nullptr;
    IProgramLauncher* launcher = nullptr;
    IWindowHints* windowHints = nullptr;
    ITempFolder* tempFolder = nullptr;
    ILibraryLoader* libraries = nullptr;   // the sound library and the music plug-ins
    IClock* clock = nullptr;               // the hourly chime's time
    IClockChanges* clockChanges = nullptr; // the task timer re-aims after each; optional
    IFileOpenDialog* openDialog = nullptr; // OpenDialog1 of "Select Lumet File..."
    IShell* shell = nullptr;               // "Run program" tasks
    IPower* power = nullptr;               // turn-off and restart tasks
    // The folder of the program file, ending in "/".
    QString programDir;
    // The user's data folder, ending in "/"; empty: the one of the user
    // running the program (DataFolder::forUser).
    QString dataDir;
    // The folder, inside the temporary folder, for the files of this display
    // (the backdrop), so that two sessions of one user keep theirs apart.
    // Empty: the temporary folder itself.
    QString displayFolder;
    // The stage: the desktop under it, and the maker of its web view (none:
    // the stage is placed and its backdrop taken, but no page is loaded).
    IStageDesktop* stageDesktop = nullptr;
    std::function<std::unique_ptr<IStageView>(QWidget* parent)> makeStageView;
    // Whether a compositing manager runs (none: never): the stage is then
    // translucent.
    ICompositorWatch* compositor = nullptr;
    // Whether the desktop has a tray for the icon (none: it always has).
    // Without one the stage is the only way to the menu, so it is never left
    // hidden with nothing to click.
    ITrayPresence* tray = nullptr;
};

// The main window: the stage window on which the character plays, the tray
// icon and its menu, and the owner of the program's state while it runs.
//
// Names. The handlers, components and state fields with capitalised names
// (FormCreate, PopupMenu1, ShowLumet, ...) are the ones the program is
// described with, and keep those names; lower-case names are the program's
// own. The stage (its view CppWebBrowser1, Timer3, the stage rectangle
// StageLeft..StageBottom, BackdropFile, the drag and the desktop values the
// watch remembers) lives in stage(); the character commands live in
// characters(). The described handlers of both stay here as forwards.
class TMainForm : public QWidget, private CharacterHost
{
    Q_OBJECT

public:
    explicit TMainForm(const MainFormServices& services, QWidget* parent = nullptr);
    ~TMainForm() override;

    // --- Described handlers ---

    // Start-up: runs the whole start-up sequence. A step that fails is
    // reported and the sequence goes on, so that the commands always end up
    // enabled.
    void FormCreate();
    // The exit sequence's two halves. Each runs once, however often called.
    void FormClose();
    void FormDestroy();

    // Brings the menu's captions and enabled state, and the chime and task
    // timers, in line with the state.
    void UpdateMenuState() override;
    // Commands disabled, `step`, commands enabled again (also when `step`
    // throws; the exception goes on to the caller). A step run inside
    // another leaves them disabled: only the outermost step enables them.
    void RunModalStep(const std::function<void()>& step) override;

    // The stage (see Stage).
    void PlaceStage(StageRule rule, const TSwfInfo& info) { m_stage->PlaceStage(rule, info); }
    void BuildStage() { m_stage->BuildStage(); }
    void HideStage() { m_stage->HideStage(); }
    void ShowStage() { m_stage->ShowStage(); }
    void Timer3Timer() { m_stage->Timer3Timer(); }
    void CppWebBrowser1DocumentComplete(bool ok) { m_stage->CppWebBrowser1DocumentComplete(ok); }
    // The application-wide mouse handling: dragging the stage and the
    // right-button menu. Returns true when `event` is consumed.
    bool ApplicationEvents1Message(QObject* watched, QEvent* event)
    {
        return m_stage->ApplicationEvents1Message(watched, event, CommandsEnabled);
    }

    // The character commands (see CharacterCommands).
    QString ChooseLumetFile(int mode) { return m_characters->ChooseLumetFile(mode); }
    void LumetItemClick(QAction* sender) { m_characters->LumetItemClick(sender); }
    void MSelectLumetClick() { m_characters->MSelectLumetClick(); }
    void MShowLumetClick() { m_characters->MShowLumetClick(); }

    // The task timer: Timer2's tick, and the actions of a due task.
    void Timer2Timer();
    void RunTask(int task);
    void ShutdownComputer(bool powerOff);
    // Reloads the task table after the options dialog has saved the task
    // file: Timer2 stops; the caller's UpdateMenuState starts it again.
    void ReloadTasks();

    // Tray menu commands.
    void MAboutClick();
    void MStartScreenSaversClick();
    void MStartTimerClick();
    void MDateTimeClick();
    // Shows the options dialog; after OK takes over the clock and task-timer
    // values and reloads the task table.
    void MOptionsClick();
    void MExitClick();

    // --- Described components ---

    ImageList ImageList1;
    QMenu PopupMenu1;
    QAction* MAbout = nullptr;
    QAction* N1 = nullptr;
    QAction* MLumetFile = nullptr;
    QAction* N3 = nullptr;
    QAction* MSelectLumet = nullptr;
    QAction* MShowLumet = nullptr;
    QAction* MStartScreenSavers = nullptr;
    QAction* MStartTimer = nullptr;
    QAction* MDateTime = nullptr;
    QAction* MOptions = nullptr;
    QAction* N2 = nullptr;
    QAction* MExit = nullptr;
    QSystemTrayIcon TrayIcon1;
    QTimer Timer1; // hourly chime
    QTimer Timer2; // task scheduler

    // --- Described state. Zero, false or empty until start-up sets it ---

    bool ShowLumet = false;
    QString LumetFile;
    QString ProgramDir;
    QString DataDir; // the user's own files, ending in "/"
    QString TempDir;
    bool CommandsEnabled = false;
    bool AlarmClock = false;
    int ClockSound = 0;
    int ClockDingIndex = 0;
    int ClockRingIndex = 0;
    QString ClockMusicFile;
    bool StartTask = false;
    std::unique_ptr<TAutoTask> Tasks; // from start-up step 11 to FormClose

    // --- The program's own ---

    // Closes the main window: FormClose, then closed() so that the event loop
    // ends. Safe to call more than once and while a modal step is open.
    void requestClose();
    bool isClosed() const { return m_closed; }

    // Opens PopupMenu1 at `at`, bringing an open modal window forward first.
    void popupMenu(const QPoint& at);

    // A later start of the program has asked for this one. With a tray it
    // changes nothing; without one it shows the character (or brings an
    // open modal window forward), since the hidden stage could not be
    // reached otherwise.
    void laterStartRequested();
    // Says once, after start-up, that no tray was found and how to reach the
    // menu; nothing when a tray exists.
    void tellIfNoTray();

    void setAboutForm(TAboutForm* form) { m_aboutForm = form; }
    // The options dialog; without one "Options ..." stays disabled.
    void setOptionsForm(TOptionsForm* form);
    // The reminder window of hint tasks; without one they show nothing.
    void setHintForm(IHintWindow* form);

    // Every sound of the program goes through here.
    SoundSystem& sound() { return *m_sound; }
    Stage& stage() { return *m_stage; }
    CharacterCommands& characters() { return *m_characters; }

Q_SIGNALS:
    // The main window has closed; the event loop should end.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A plain box captioned "Lumet", shown as every modal step is.
    void showLumetBox(const QString& text);
    // CharacterHost: the character commands' view of the state above.
    bool showLumet() const override { return ShowLumet; }
    void setShowLumet(bool shown) override { ShowLumet = shown; }
    QString lumetFile() const override { return LumetFile; }
    void setLumetFile(const QString& path) override { LumetFile = path; }
    void setCommandsEnabled(bool enabled) override { CommandsEnabled = enabled; }
    // Runs one step; what it throws is shown, and the caller goes on.
    void runStep(const std::function<void()>& step) override;

    void buildMenu();
    void readSettings();
    void reportError(const QString& message);
    int taskCount() const;
    QString tasksFile() const;
    void loadTasks();
    void onTrayActivated(QSystemTrayIcon::ActivationReason reason);
    // Brings the window of a modal step that is up back to the front.
    void bringModalStepForward();
    bool trayExists() const;

    MainFormServices m_services;
    std::unique_ptr<SoundSystem> m_sound;
    std::unique_ptr<Stage> m_stage;
    std::unique_ptr<CharacterCommands> m_characters;
    std::unique_ptr<TaskScheduler> m_scheduler;
    TAboutForm* m_aboutForm = nullptr;
    TOptionsForm* m_optionsForm = nullptr;
    bool m_closed = false;
    bool m_formClosed = false;
    bool m_destroyed = false;
    bool m_trayMenuOnRelease = false;
    int m_modalSteps = 0;            // RunModalStep calls under way, nested
    bool m_trayMenuExported = false; // the tray host shows PopupMenu1 over D-Bus
};

} // namespace lumet
