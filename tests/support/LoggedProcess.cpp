// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoggedProcess.h"

#include <QFile>
#include <QProcess>
#include <QVariant>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

std::function<void()> dieWithParent()
{
    return [parent = ::getpid()] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
    };
}

QProcess* startLoggedProgram(const QString& program, const QStringList& args,
                             const QProcessEnvironment& env, const QString& log, QString* error)
{
    auto* process = new QProcess;
    process->setProcessEnvironment(env);
    process->setChildProcessModifier(dieWithParent());
    process->setProperty("log", log);
    process->setStandardOutputFile(log);
    process->setStandardErrorFile(log, QIODevice::Append);
    process->start(program, args);
    if (!process->waitForStarted(10000)) {
        if (error)
            *error = QStringLiteral("cannot start %1: %2").arg(program, process->errorString());
        delete process;
        return nullptr;
    }
    return process;
}

QString loggedOutput(const QProcess* process)
{
    QFile file(process->property("log").toString());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
