// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoggedProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QVariant>

#include <gtest/gtest.h>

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
    process->setStandardErrorFile(log + QStringLiteral(".stderr"));
    process->start(program, args);
    if (!process->waitForStarted(10000)) {
        if (error)
            *error = QStringLiteral("cannot start %1: %2").arg(program, process->errorString());
        delete process;
        return nullptr;
    }
    return process;
}

namespace {

QString readLog(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

struct HarmlessWarning
{
    const char* pattern; // matched against one line of the standard error
    const char* reason;  // why it is no fault of ours
};

// Warnings that the libraries under lumet and nimbra print on the test
// desktops whatever the programs do. Keep each one narrow, with its reason.
const HarmlessWarning kHarmless[] = {
    {R"(^$)", "an empty line (the end of a multi-line report)"},
    {R"(^QXcbIntegration: Cannot create platform OpenGL context, neither GLX nor EGL are enabled$)",
     "the test X servers have no GLX; the programs draw in software"},
    // Qt WebEngine's report of its graphics set-up and of the engine's flags,
    // printed when the first web view starts the engine; on the test
    // machines it says there is no GPU (the tests pass --disable-gpu).
    {R"(^qt\.webenginecontext:$)", "the report's first line"},
    {R"(^(GL Type|Surface Type|Surface Profile|Surface Version|QSG RHI Backend|Using Supported )"
     R"(QSG Backend|Using Software Dynamic GL|Using Multithreaded OpenGL|Init Parameters):)",
     "a line of the report"},
    {R"(^\*  [a-z-]+( |$))", "one of the report's engine flags"},
    {R"(^No suitable graphics backend found$)", "the same report, without a GPU"},
    {R"(^qt\.qpa\.xcb: Unhandled client message: +"_[A-Z_]+"$)",
     "another client or the window manager sent one of the windows a request that Qt "
     "has no handler for (openbox's minimise for KDE pagers, a move to another "
     "desktop, a close); what the window does then is the tests' business"},
    {R"(^\[\d+:\d+:\d+/\d+\.\d+:ERROR:broker_posix\.cc\(\d+\)\] Invalid node channel message$)",
     "the engine's message broker, when a page's process is still starting as the program "
     "ends (a SIGTERM right after start): the channel closes under it"},
    {R"(^Sandboxing disabled by user\.$)",
     "the tests run as root, where the engine's sandbox must be off "
     "(QTWEBENGINE_DISABLE_SANDBOX)"},
};

const QList<QRegularExpression>& harmlessPatterns()
{
    static const QList<QRegularExpression> patterns = [] {
        QList<QRegularExpression> list;
        for (const HarmlessWarning& w : kHarmless)
            list.append(QRegularExpression(QString::fromUtf8(w.pattern)));
        return list;
    }();
    return patterns;
}

bool isOurProgram(const QProcess* process)
{
    const QString name = QFileInfo(process->program()).fileName();
    return name == QLatin1String("lumet") || name == QLatin1String("nimbra");
}

} // namespace

QString loggedOutput(const QProcess* process)
{
    const QString log = process->property("log").toString();
    const QString errors = readLog(log + QStringLiteral(".stderr"));
    return readLog(log) + (errors.isEmpty() ? QString() : QStringLiteral("[stderr]\n") + errors);
}

QString loggedErrors(const QProcess* process)
{
    return readLog(process->property("log").toString() + QStringLiteral(".stderr"));
}

QStringList unexpectedWarnings(const QString& errors, const QList<QRegularExpression>& allowed)
{
    QStringList unexpected;
    const auto matches = [](const QList<QRegularExpression>& patterns, const QString& line) {
        return std::any_of(patterns.begin(), patterns.end(),
                           [&](const QRegularExpression& p) { return p.match(line).hasMatch(); });
    };
    for (const QString& raw : errors.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (!matches(harmlessPatterns(), line) && !matches(allowed, line))
            unexpected.append(line);
    }
    return unexpected;
}

void expectNoUnexpectedWarnings(const std::vector<QProcess*>& programs,
                                const QList<QRegularExpression>& allowed)
{
    for (const QProcess* process : programs) {
        if (!process || !isOurProgram(process))
            continue;
        const QStringList unexpected = unexpectedWarnings(loggedErrors(process), allowed);
        if (!unexpected.isEmpty())
            ADD_FAILURE() << QFileInfo(process->program()).fileName().toStdString() << " "
                          << process->arguments().join(QLatin1Char(' ')).toStdString()
                          << " wrote unexpected warnings:\n  "
                          << unexpected.join(QStringLiteral("\n  ")).toStdString();
    }
}
