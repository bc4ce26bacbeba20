// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModeTable.h"
#include "Modes.h"
#include "NimbraApplication.h"
#include "ShockwaveFlashProcess.h"
#include "platform/x11/QtMessageBox.h"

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

    // Before the application object: the player library's web engine needs it.
    PrepareShockwaveFlashProcess();
    NimbraApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Nimbra"));
    // Each mode runs its own loop until its window closes.
    app.setQuitOnLastWindowClosed(false);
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
        app.showCurrentError();
    }
    return 0;
}
