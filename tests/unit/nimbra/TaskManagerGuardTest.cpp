// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11TaskManagerGuard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A process table in a folder: each process a numbered folder with the file
// it runs (a link, as the kernel shows it) and its arguments.
class ProcTable
{
public:
    void add(int pid, const QString& exe, const QByteArray& cmdline)
    {
        const QString folder = m_dir.filePath(QString::number(pid));
        ASSERT_TRUE(QDir().mkpath(folder));
        if (!exe.isEmpty()) {
            ASSERT_TRUE(QFile::link(exe, folder + "/exe"));
        }
        QFile args(folder + "/cmdline");
        ASSERT_TRUE(args.open(QIODevice::WriteOnly));
        args.write(cmdline);
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

TEST(TaskManagerGuardTest, FindsTaskManagersByTheirFileOrTheirFirstArgument)
{
    ProcTable proc;
    proc.add(10, "/usr/bin/gnome-system-monitor", QByteArray("gnome-system-monitor\0", 21));
    proc.add(11, "/usr/bin/bash", QByteArray("bash\0-c\0lxtask\0", 15));
    proc.add(12, "", QByteArray("/usr/bin/LXTask\0--x\0", 20)); // another user's: no exe
    proc.add(13, "/opt/wine/bin/wine-preloader", QByteArray("C:\\taskmgr.exe\0", 16));
    proc.add(14, "/opt/wine/bin/wine-preloader", QByteArray("/w/TaskMgr.EXE\0", 15));
    proc.add(15, "/usr/bin/qpsx", QByteArray("qpsx\0", 5));
    proc.add(16, "", QByteArray());
    ASSERT_TRUE(QDir().mkpath(proc.path() + "/self"));

    const QSet<qint64> found =
        X11TaskManagerGuard::findProcesses(proc.path(), X11TaskManagerGuard::defaultNames());
    // 13: a Windows path keeps its backslashes, so its name is not the bare
    // "taskmgr.exe" and the process is left alone.
    EXPECT_EQ(found, (QSet<qint64>{10, 12, 14}));
}

TEST(TaskManagerGuardTest, AMissingProcessTableFindsNothing)
{
    EXPECT_TRUE(X11TaskManagerGuard::findProcesses("/nonexistent-proc",
                                                   X11TaskManagerGuard::defaultNames())
                    .isEmpty());
    X11TaskManagerGuard guard("/nonexistent-proc");
    EXPECT_EQ(guard.closeTaskManagers(), 0);
}

} // namespace
