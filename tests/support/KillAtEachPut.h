// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFileInfo>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <string>

// A step that writes several files, killed with SIGKILL at each call that
// puts a file in place: a rename over the old file, or a link where there was
// none. The step is a disabled test of this same test program, run under
// strace in a process of its own with LUMET_STEP_ROOT naming the folder whose
// files it works on.
//
// For n = 1, 2, ... up to `limit`: `prepare` puts the files back as they were
// before the step, the step runs and is killed at its nth such call, then
// `check` says what must hold of the files, told whether the step ran to its
// end (it was not killed: it makes fewer than n such calls). Returns how many
// such calls the whole step makes, or -1 when it was killed every time.
inline int killAtEachPut(const QString& disabledTest, const QString& root, int limit,
                         const std::function<void()>& prepare,
                         const std::function<void(bool finished)>& check)
{
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const QString puttingInPlace = QStringLiteral("rename,renameat,renameat2,link,linkat");
    for (int n = 1; n <= limit; ++n) {
        SCOPED_TRACE("killed at call " + std::to_string(n));
        prepare();

        QProcess step;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LUMET_STEP_ROOT"), root);
        step.setProcessEnvironment(env);
        step.setProcessChannelMode(QProcess::MergedChannels);
        step.start(QStringLiteral("strace"),
                   {QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                    QStringLiteral("-e"), QStringLiteral("trace=") + puttingInPlace,
                    QStringLiteral("-e"),
                    QStringLiteral("inject=%1:signal=SIGKILL:when=%2").arg(puttingInPlace).arg(n),
                    self, QStringLiteral("--gtest_also_run_disabled_tests"),
                    QStringLiteral("--gtest_filter=") + disabledTest});
        if (!step.waitForFinished(120000)) {
            ADD_FAILURE() << "the step did not end";
            step.kill();
            step.waitForFinished();
            return -1;
        }
        const bool finished = step.exitStatus() == QProcess::NormalExit && step.exitCode() == 0;
        const QByteArray output = step.readAll();
        {
            SCOPED_TRACE(output.constData());
            check(finished);
        }
        if (finished)
            return n - 1;
        // strace ends as its traced process did: by the kill. Anything else
        // is the step failing on its own.
        EXPECT_EQ(step.exitStatus(), QProcess::CrashExit) << output.constData();
    }
    ADD_FAILURE() << "the step was killed at each of " << limit << " calls";
    return -1;
}
