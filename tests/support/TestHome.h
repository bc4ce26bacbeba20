// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

// Whether HOME is a folder of the test's own rather than the home of the
// account running it, whose files (Qt's dialog settings, autostart entries,
// the settings file) no test may touch. Says how to run the tests when not.
inline bool homeIsThrowaway()
{
    const QByteArray home = qgetenv("HOME");
    const passwd* account = ::getpwuid(::getuid());
    if (!home.isEmpty() && (!account || !account->pw_dir || home != account->pw_dir))
        return true;
    std::fprintf(stderr, "HOME is the real home folder; run the tests through CTest or "
                         "tests/support/run-isolated.sh\n");
    return false;
}
