// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ImageList.h"
#include "lumet/stage/StagePlacement.h"
#include "platform/StageView.h"
#include "shared/Registry.h"

#include <QMenu>
#include <QRandomGenerator>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class IClock;
class IFileOpenDialog;
class ILibraryLoader;
class IHintWindow;
class IMessageBox;
class IPower;
class IProgramLauncher;
class IShell;
class IStageDesktop;
class ITempFolder;
class IWindowHints;
class SoundSystem;
class TAboutForm;
class TAutoTask;
class TaskScheduler;
struct TSwfInfo;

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
    IFileOpenDialog* openDialog = nullptr; // OpenDialog1 of "Select Lumet File..."
    IShell* shell = nullptr;               // "Run program" tasks
    IPower* power = nullptr;               // turn-off and restart tasks
    // The folder of the program file, ending in "/".
    QString programDir;
    // The stage: the desktop under it, and the maker of its web view (none:
    // the stage is placed and its backdrop taken, but no page is loaded).
    IStageDesktop* stageDesktop = nullptr;
    std::function<std::unique_ptr<IStageView>(QWidget* parent)> makeStageView;
};

// The main window: the stage on which the character plays, and the owner of
// all of the program's state while it runs. Its components and state are
// public so that the handlers of every part of the program work on the one
// copy, as handlers of one form do.
class TMainForm : public QWidget
{
    Q_OBJECT

public:
    explicit TMainForm(const MainFormServices& services, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Start-up: runs the whole start-up sequence. A step that fails is
    // reported and the sequence goes on, so that the commands always end up
    // enabled.
    void FormCreate();
    // The exit sequence's two halves. Each runs once, however often called.
    void FormClose();
    void FormDestroy();

    // Brings the menu's captions and enabled state, and the chime and task
    // timers, in line with the state.
    void UpdateMenuState();
    // Commands disabled, `step`, commands enabled again (also when `step`
    // throws; the exception goes on to the caller).
    void RunModalStep(const std::function<void()>& step);

    // Closes the main window: FormClose, then closed() so that the event loop
    // ends. Safe to call more than once and while a modal step is open.
    void requestClose();
    bool isClosed() const { return m_closed; }

    // Opens PopupMenu1 at `at`, bringing an open modal window forward first.
    void popupMenu(const QPoint& at);

    void setAboutForm(TAboutForm* form) { m_aboutForm = form; }
    // The reminder window of hint tasks; without one they show nothing.
    void setHintForm(IHintWindow* form);

    // Every sound of the program goes through here.
    SoundSystem& sound() { return *m_sound; }

    // The stage (MainFormStage.cpp).
    //
    // Sets the stage rectangle (StageLeft .. StageBottom) for a movie with
    // header `info` by `rule`, from the corner StageLeft/StageTop.
    void PlaceStage(StageRule rule, const TSwfInfo& info);
    // Uncovers the desktop, copies the piece under the stage rectangle into
    // BackdropFile, moves and sizes the window and loads the stage page for
    // LumetFile. Callers hide the stage before (hide(): the page is
    // replaced anyway) and show it after (ShowStage()), as their own step
    // says. The first build of the run starts Timer3. Throws
    // EFCreateError when the backdrop cannot be written; the page of the
    // previous build then stays.
    void BuildStage();
    // Whether a BuildStage has run in this run.
    bool StageBuilt() const { return m_stageBuilt; }
    // "Hide Lumet": pauses the player, hides the window, then freezes the
    // page, so that a hidden character costs nothing.
    void HideStage();
    // "Show Lumet" and the end of every rebuild: shows the window and lets
    // the movie go on from where it stopped.
    void ShowStage();
    // The backdrop watch: rebuilds the stage when the desktop's picture or
    // colour changes.
    void Timer3Timer();
    // The page has loaded: its body loses its border.
    void CppWebBrowser1DocumentComplete(bool ok);
    // The application-wide mouse handling: dragging the stage and the
    // right-button menu. Returns true when `event` is consumed.
    bool ApplicationEvents1Message(QObject* watched, QEvent* event);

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
    void MExitClick();

    // The character library and the choice of character
    // (MainFormCharacters.cpp).
    //
    // Start-up's choice of character from the library `folder` (no trailing
    // "/") by play `mode`, from the "LumetFile" stored at the last exit. A
    // full path, never empty; the file need not exist.
    QString ChooseLumetFile(const QString& folder, int mode);
    // A file item of the "Lumet Files" submenu: shows that library file.
    void LumetItemClick(QAction* sender);
    // "Select Lumet File...": shows a file chosen in the file-open dialog.
    void MSelectLumetClick();
    // "Hide Lumet" / "Show Lumet".
    void MShowLumetClick();
    // The file items of the "Lumet Files" submenu, in menu order.
    QList<QAction*> lumetItems() const;

    // Components.
    IStageView* CppWebBrowser1 = nullptr; // owned by m_stageView; null without a view maker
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
    QTimer Timer3; // backdrop watch

    // State. Zero, false or empty until start-up sets it.
    bool ShowLumet = false;
    QString LumetFile;
    QString ProgramDir;
    QString TempDir;
    QString BackdropFile;
    int StageLeft = 0;
    int StageTop = 0;
    int StageRight = 0;
    int StageBottom = 0;
    bool Dragging = false;
    int DragOffsetX = 0;
    int DragOffsetY = 0;
    bool CommandsEnabled = false;
    bool AlarmClock = false;
    int ClockSound = 0;
    int ClockDingIndex = 0;
    int ClockRingIndex = 0;
    QString ClockMusicFile;
    bool StartTask = false;
    std::unique_ptr<TAutoTask> Tasks; // from start-up step 11 to FormClose
    QString LastWallpaper;
    QString LastBackground;
    QRandomGenerator Random;

Q_SIGNALS:
    // The main window has closed; the event loop should end.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    void readSettings();
    // Runs one start-up step; what it throws is shown, and start-up goes on.
    void runStep(const std::function<void()>& step);
    void reportError(const QString& message);
    bool readBool(const TRegistry& key, const QString& name, bool fallback);
    int readInteger(const TRegistry& key, const QString& name, int fallback);
    QString readString(const TRegistry& key, const QString& name, const QString& fallback);
    int taskCount() const;
    QString tasksFile() const;
    void loadTasks();
    void onTrayActivated(QSystemTrayIcon::ActivationReason reason);

    // Character helpers (MainFormCharacters.cpp).
    void buildLumetItems();
    void checkLumetItem(const QString& name);
    void showCharacter(StageRule rule, const TSwfInfo& info);
    void showMessage(const QString& text);

    // Stage helpers (MainFormStage.cpp).
    void setUpStage();
    // Hides the window, waits `delayMs`, builds, and shows the window
    // again when `showAfter` (also when the build fails).
    void rebuildStage(int delayMs, bool showAfter);
    bool watchDesktopValue(const QString& key, const QString& name, QString& last);
    QSize screenSize() const;

    MainFormServices m_services;
    std::unique_ptr<IStageView> m_stageView;
    bool m_stageBuilt = false;
    bool m_stagePaused = false;
    quint64 m_stageVisibility = 0; // counts hide/show requests
    std::unique_ptr<SoundSystem> m_sound;
    std::unique_ptr<TaskScheduler> m_scheduler;
    TAboutForm* m_aboutForm = nullptr;
    bool m_closed = false;
    bool m_formClosed = false;
    bool m_destroyed = false;
    bool m_trayMenuOnRelease = false;
};
