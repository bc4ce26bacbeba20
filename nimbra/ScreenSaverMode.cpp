// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExitPassForm.h"
#include "Modes.h"
#include "ScreenForm.h"
#include "ShockwaveFlash.h"
#include "platform/x11/DefaultRegistryBackends.h"
#include "platform/x11/LocalServerSingleInstance.h"
#include "platform/x11/QtMessageBox.h"
#include "platform/x11/UnixSignalWatcher.h"
#include "platform/x11/X11ScreenGuard.h"
#include "platform/x11/X11SystemBlanker.h"
#include "platform/x11/X11TaskManagerGuard.h"
#include "platform/x11/X11WindowHints.h"
#include "shared/DataFolder.h"

#include <QEventLoop>

#include <cstdio>
#include <cstdlib>
#include <optional>

int RunScreenSaverMode()
{
    // A second full-screen start ends here, showing nothing: it only asks the
    // running one to cover the screen again, should something have uncovered
    // it.
    LocalServerSingleInstance instance;
    if (!instance.acquire(QStringLiteral("Nimbra"))) {
        instance.requestHolder();
        return 0;
    }

    QtMessageBox messages;
    DefaultRegistryBackends registry;
    X11SystemBlanker blanker;
    X11TaskManagerGuard taskManagers;
    X11WindowHints windowHints;
    X11ScreenGuard guard;
    UnixSignalWatcher termination;
    std::optional<nimbra::TExitPassForm> exitPassForm;

    nimbra::ScreenFormServices services;
    services.registry = registry.backends();
    services.messages = &messages;
    services.blanker = &blanker;
    services.windowHints = &windowHints;
    services.guard = &guard;
    services.listFile = DataFolder::forUser().movieListFile();
    services.loadPlayer = LoadShockwaveFlash;

    nimbra::TScreenForm form(std::move(services), [&]() -> nimbra::TExitPassForm& {
        if (!exitPassForm)
            exitPassForm.emplace(taskManagers);
        return *exitPassForm;
    });
    QEventLoop loop;
    QObject::connect(&form, &nimbra::TScreenForm::closed, &loop, &QEventLoop::quit);
    // A signal ends the player the way accepted input does, so that the
    // current movie is stored and the player's processes end with it.
    termination.watch([&form] { form.ClosePlayer(); });
    instance.onRequest([&form] { form.coverAgain(); });

    form.FormCreate();
    if (!form.isClosed()) {
        form.showCover();
        loop.exec();
    }
    form.FormDestroy();
    // Everything the run leaves behind is stored now. An orderly return
    // would add the web engine's own shutdown, longer than the screen and
    // the process should take to go after the user's key. Its processes end
    // by themselves once their parent has, and the X server and the session
    // bus drop the windows, the grabs and the blanker's hold with the
    // connections.
    std::fflush(nullptr);
    std::_Exit(0);
}
