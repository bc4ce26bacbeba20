// SPDX-License-Identifier: GPL-3.0-or-later
#include "nimbra/AboutForm.h"
#include "nimbra/MainForm.h"
#include "nimbra/Modes.h"
#include "nimbra/OptionsForm.h"
#include "nimbra/PasswordForm.h"
#include "platform/x11/DefaultRegistryBackends.h"
#include "platform/x11/DialogMinimiseGuard.h"
#include "platform/x11/ProcMountTable.h"
#include "platform/x11/QtFileOpenDialog.h"
#include "platform/x11/QtFolderBrowser.h"
#include "platform/x11/QtMessageBox.h"
#include "platform/x11/QtProgramLauncher.h"
#include "platform/x11/X11Shell.h"

#include <QApplication>

int RunConfigureMode()
{
    DialogMinimiseGuard dialogGuard;
    qApp->installEventFilter(&dialogGuard);
    DefaultRegistryBackends registry;
    QtMessageBox messages;
    QtFileOpenDialog openDialog;
    QtFolderBrowser folderBrowser;
    X11Shell shell;
    ProcMountTable mounts;
    QtProgramLauncher launcher;

    // The dialogs the settings dialog shares, made once, hidden.
    nimbra::TPasswordForm passwordForm;
    nimbra::TOptionsForm optionsForm;
    nimbra::TAboutForm aboutForm(launcher);

    nimbra::SettingsFormServices services;
    services.registry = registry.backends();
    services.messages = &messages;
    services.openDialog = &openDialog;
    services.folderBrowser = &folderBrowser;
    services.shell = &shell;
    services.mounts = &mounts;
    services.optionsForm = &optionsForm;
    services.passwordForm = &passwordForm;
    services.aboutForm = &aboutForm;

    nimbra::TMainForm mainForm(services);
    mainForm.FormCreate();
    if (!mainForm.startRefused())
        mainForm.exec();
    mainForm.FormDestroy();
    return 0;
}
