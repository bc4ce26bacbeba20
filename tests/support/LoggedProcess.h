// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

class QProcess;

// What the desktop harnesses share about the processes they start.

// A child-process modifier: the child dies with the test process, even when
// that crashes or is killed, so a failed run never leaves a server or a
// program behind. The signal is only promised from the moment it is asked
// for: a parent that died between the fork and prctl() has left the child
// with another parent already.
std::function<void()> dieWithParent();

// Starts `program` with `env`, its output and errors in the file `log`.
// Null, and `error` says why, when it did not start (its pid would be 0, and
// 0 matches every window without a pid).
QProcess* startLoggedProgram(const QString& program, const QStringList& args,
                             const QProcessEnvironment& env, const QString& log, QString* error);
// What a program started so has written so far.
QString loggedOutput(const QProcess* process);
