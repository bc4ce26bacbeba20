// SPDX-License-Identifier: GPL-3.0-or-later
#include "HackPlayer.h"
#include "Modes.h"
#include "ShockwaveFlash.h"
#include "platform/x11/DefaultRegistryBackends.h"
#include "platform/x11/UnixSignalWatcher.h"
#include "platform/x11/X11HostWindow.h"
#include "shared/DataFolder.h"

#include <QEventLoop>

#include <cstdio>

// Plays the movies inside a host's window until the host or a signal ends it. The target comes
// from the arguments and the environment, the player gets its services, and an event loop runs
// between start() and finish(). Problems go to standard error, and the result is 0 in each case.
int RunHackMode(const QStringList& arguments)
{
    auto say = [](const QString& message) {
        std::fprintf(stderr, "nimbra: %s\n", qPrintable(message));
    };
    X11HostWindow hosts;
    const std::optional<HackPlayer::Target> target = HackPlayer::targetOf(
        arguments, qEnvironmentVariable("XSCREENSAVER_WINDOW"), hosts.rootWindow());
    if (!target) {
        say(QStringLiteral("no window to play in"));
        return 0;
    }

    DefaultRegistryBackends registry;
    UnixSignalWatcher termination;
    HackPlayerServices services;
    services.registry = registry.backends();
    services.hosts = &hosts;
    services.listFile = DataFolder::forUser().movieListFile();
    services.loadPlayer = LoadShockwaveFlash;
    services.reportError = say;

    HackPlayer player(std::move(services));
    if (!player.start(*target)) {
        say(QStringLiteral("the window to play in does not exist"));
        return 0;
    }
    QEventLoop loop;
    QObject::connect(&player, &HackPlayer::ended, &loop, &QEventLoop::quit);
    termination.watch([&player] { player.stop(); });
    // The player may have stopped already. Its ended() would then have reached the loop before
    // exec(), where quit() has no effect, and the loop would wait without end.
    if (!player.isStopped())
        loop.exec();
    player.finish();
    return 0;
}
