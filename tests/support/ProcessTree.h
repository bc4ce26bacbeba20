// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <map>
#include <set>
#include <sys/types.h>

// The system's processes as /proc shows them, for a harness that must end
// everything its desktop started, however far from it.
namespace ProcessTree {

// Every process's parent.
std::map<pid_t, pid_t> parents();
// `roots` and every process below them.
std::set<pid_t> descendantsOf(const std::set<pid_t>& roots);
// The NUL-separated command line; empty once the process has gone.
QByteArray commandLine(pid_t pid);
// Running: neither gone nor ended and waiting to be reaped (a zombie still
// "exists" for kill(pid, 0)).
bool alive(pid_t pid);

} // namespace ProcessTree
