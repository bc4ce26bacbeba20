// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QProcess;

// What the desktop harnesses share about the processes they start.

// A child-process modifier: the child dies with the test process, even when
// that crashes or is killed, so a failed run never leaves a server or a
// program behind. The signal is only promised from the moment it is asked
// for: a parent that died between the fork and prctl() has left the child
// with another parent already.
std::function<void()> dieWithParent();

// Starts `program` with `env`, its output in the file `log` and its errors in
// `log` + ".stderr". Null, and `error` says why, when it did not start (its
// pid would be 0, and 0 matches every window without a pid).
QProcess* startLoggedProgram(const QString& program, const QStringList& args,
                             const QProcessEnvironment& env, const QString& log, QString* error);
// What a program started so has written so far: its output, then its errors.
QString loggedOutput(const QProcess* process);
// What it has written on its standard error alone.
QString loggedErrors(const QProcess* process);

// The lines of `errors` that neither the known harmless warnings of the
// libraries under our programs (listed with their reasons in
// LoggedProcess.cpp) nor one of `allowed` match: each is a fault to look at.
QStringList unexpectedWarnings(const QString& errors, const QList<QRegularExpression>& allowed);
// Fails the running test for every unexpected line that lumet or nimbra
// among `programs` wrote on its standard error; other programs (the desktop's
// own, the tests' probes) are not ours to judge. Call once they have ended.
void expectNoUnexpectedWarnings(const std::vector<QProcess*>& programs,
                                const QList<QRegularExpression>& allowed);
