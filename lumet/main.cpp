// SPDX-License-Identifier: GPL-3.0-or-later
#include "AboutForm.h"
#include "MainForm.h"
#include "lumet/options/OptionsForm.h"
#include "lumet/options/PasswordForm.h"
#include "lumet/sound/SoundSystem.h"
#include "lumet/tasks/HintForm.h"
#include "lumet/tasks/TaskForm.h"
#include "platform/web/RuffleView.h"
#include "platform/x11/DefaultRegistryBackends.h"
#include "platform/x11/DialogMinimiseGuard.h"
#include "platform/x11/DisplayName.h"
#include "platform/x11/DlLibraryLoader.h"
#include "platform/x11/LinuxClockChanges.h"
#include "platform/x11/LocalServerSingleInstance.h"
#include "platform/x11/LogindPower.h"
#include "platform/x11/PrivateTempFolder.h"
#include "platform/x11/ProcMountTable.h"
#include "platform/x11/QtFileOpenDialog.h"
#include "platform/x11/QtFolderBrowser.h"
#include "platform/x11/QtMessageBox.h"
#include "platform/x11/QtProgramLauncher.h"
#include "platform/x11/SystemClock.h"
#include "platform/x11/UnixSignalWatcher.h"
#include "platform/x11/WaylandSession.h"
#include "platform/x11/X11CompositorWatch.h"
#include "platform/x11/X11Shell.h"
#include "platform/x11/X11StageDesktop.h"
#include "platform/x11/X11TrayPresence.h"
#include "platform/x11/X11WindowHints.h"
#include "shared/ui/ProgramApplication.h"

#include <QTimer>

int main(int argc, char* argv[])
{
    // The stage places itself and lies on the desktop layer only as an X11
    // window: under Wayland, through XWayland. Before the application object.
    UseXcbUnderWayland();
    RuffleView::prepareProcess(); // before the application object
    // The program lives in the tray: a closed or hidden window is no reason
    // to end; only the main window's close is. Errors go to the plain box.
    ProgramApplication app(argc, argv, QStringLiteral("Lumet"), ErrorBoxStyle{});
    RuffleView::finishProcess();

    // A second start ends here, silently. It tells the running one, which
    // shows its character when the desktop has no tray (there is no other way
    // back to a hidden one) and otherwise carries on undisturbed.
    LocalServerSingleInstance instance;
    if (!instance.acquire(QStringLiteral("Lumet"))) {
        instance.requestHolder();
        return 0;
    }

    DialogMinimiseGuard dialogGuard;
    app.installEventFilter(&dialogGuard);
    QtMessageBox messages;
    app.setErrorBox(&messages);
    DefaultRegistryBackends registry;
    QtProgramLauncher launcher;
    X11WindowHints windowHints;
    PrivateTempFolder tempFolder;
    UnixSignalWatcher termination;

    const QString programDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    DlLibraryLoader libraries(programDir);
    SystemClock clock;
    LinuxClockChanges clockChanges;
    X11StageDesktop stageDesktop;
    X11CompositorWatch compositor;
    QtFileOpenDialog openDialog;
    QtFolderBrowser folderBrowser;
    ProcMountTable mounts;
    X11Shell shell;
    LogindPower power;
    X11TrayPresence tray;

    lumet::MainFormServices services;
    services.registry = registry.backends();
    services.messages = &messages;
    services.launcher = &launcher;
    services.windowHints = &windowHints;
    services.tempFolder = &tempFolder;
    services.libraries = &libraries;
    services.clock = &clock;
    services.clockChanges = &clockChanges;
    services.openDialog = &openDialog;
    services.shell = &shell;
    services.power = &power;
    services.programDir = programDir;
    services.displayFolder = DisplayFolderName(qEnvironmentVariable("DISPLAY"));
    services.stageDesktop = &stageDesktop;
    services.compositor = &compositor;
    services.tray = &tray;
    services.makeStageView = [](QWidget* parent) { return std::make_unique<RuffleView>(parent); };

    try {
        lumet::TMainForm mainForm(services);
        QObject::connect(&mainForm, &lumet::TMainForm::closed, &app, &QCoreApplication::quit);
        // A signal, or the end of the session, closes the main window the way
        // "Exit" does, so that nothing of the exit sequence is skipped.
        termination.watch([&mainForm] { mainForm.requestClose(); });
        QObject::connect(&app, &QCoreApplication::aboutToQuit, &mainForm,
                         &lumet::TMainForm::requestClose);

        mainForm.FormCreate();
        lumet::TAboutForm aboutForm(launcher, &mainForm);
        mainForm.setAboutForm(&aboutForm);
        lumet::OptionsFormServices optionsServices;
        optionsServices.registry = services.registry;
        optionsServices.messages = &messages;
        optionsServices.openDialog = &openDialog;
        optionsServices.folderBrowser = &folderBrowser;
        optionsServices.shell = &shell;
        optionsServices.mounts = &mounts;
        optionsServices.libraries = &libraries;
        optionsServices.programDir = mainForm.ProgramDir;
        optionsServices.dataDir = mainForm.DataDir;
        optionsServices.executablePath = QCoreApplication::applicationFilePath();
        lumet::TOptionsForm optionsForm(std::move(optionsServices), &mainForm);
        lumet::TPasswordForm passwordForm(&optionsForm);
        optionsForm.setPasswordForm(&passwordForm);
        // The options dialog hands task lines to the wizard.
        lumet::TaskFormServices taskServices;
        taskServices.openDialog = &openDialog;
        taskServices.ringNames = [&mainForm] { return mainForm.sound().library().ringNames(); };
        taskServices.playRing = [&mainForm](int index) {
            mainForm.sound().library().playRing(index);
        };
        lumet::TTaskForm taskForm(std::move(taskServices), &optionsForm);
        optionsForm.setTaskForm(&taskForm);
        mainForm.setOptionsForm(&optionsForm);
        lumet::THintForm hintForm;
        mainForm.setHintForm(&hintForm);

        instance.onRequest([&mainForm] { mainForm.laterStartRequested(); });
        if (!mainForm.isClosed()) {
            if (mainForm.ShowLumet)
                mainForm.show();
            // Once the character is on the screen, over which it is said.
            QTimer::singleShot(0, &mainForm, &lumet::TMainForm::tellIfNoTray);
            app.exec();
        }
        instance.onRequest({}); // the main window goes before the name does
        mainForm.requestClose();
        mainForm.FormDestroy();
    } catch (...) {
        app.showCurrentException();
    }
    return 0;
}
