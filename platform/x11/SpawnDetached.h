// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Starts the executable `program` with no arguments, in a session of its
// own, with the caller's environment and working folder and every signal
// at its default. Unlike a fork, posix_spawn does not copy the caller's page
// tables: in a process as large as one with a web engine that copy alone
// takes tens of milliseconds, and a timed task is due at second 0. The
// program is the caller's child, reaped when it ends (through a pidfd that
// the event loop watches, or where the kernel has none a thread that waits).
// Returns false when it could not be started (errno from the exec included).
bool spawnDetached(const QString& program);
