// SPDX-License-Identifier: GPL-3.0-or-later
#include "ErrorBox.h"
#include "ModeTable.h"
#include "Modes.h"
#include "ShockwaveFlashProcess.h"
#include "platform/x11/QtMessageBox.h"
#include "platform/x11/WaylandSession.h"

#include <QFileInfo>

#include <cstdio>

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const NimbraMode mode = ChooseMode(arguments);
    if (mode == NimbraMode::Unknown) {
        // No window: a user trying "--help" in a terminal reads this instead.
        const QString program = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
        std::fputs(qPrintable(UsageText(program)), stderr);
        return 1;
    }

    // Its full-screen window, keyboard grab and window list are X11's: under
    // Wayland, through XWayland. Before the application object, as is the
    // player library's web engine set-up.
    UseXcbUnderWayland();
    PrepareShockwaveFlashProcess();
    // Each mode runs its own loop until its window closes.
    ProgramApplication app(argc, argv, QStringLiteral("Nimbra"), NimbraErrorStyle());
    QtMessageBox messages;
    app.setErrorBox(&messages);

    try {
        switch (mode) {
        case NimbraMode::Configure:
            return RunConfigureMode();
        case NimbraMode::Preview:
            return RunPreviewMode(arguments.value(1));
        case NimbraMode::ScreenSaver:
            return RunScreenSaverMode();
        case NimbraMode::Hack:
            return RunHackMode(arguments);
        case NimbraMode::Unknown:
            break;
        }
    } catch (...) {
        app.showCurrentException();
    }
    return 0;
}
