// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Running one due minute of a task table against real services, with the
// helpers that set up what those services reach.
#include "FakeHintWindow.h"
#include "lumet/tasks/AutoTask.h"
#include "lumet/tasks/TaskScheduler.h"
#include "platform/fake/FakeClock.h"
#include "shared/TextListFile.h"
#include "support/EventWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QDateTime kDue(QDate(2026, 3, 1), QTime(7, 5));

void writeFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    if (executable) {
        ASSERT_TRUE(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
    }
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file name that a shell would take apart: spaces, both quotes, a command
// separator, a pipe and a command substitution that would leave a mark.
QString hostileName(const QString& suffix)
{
    return QStringLiteral("it's \"my\" task; $(touch pwned) | `touch pwned2` & x") + suffix;
}

class TaskActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // A command smuggled through a path would run here.
        m_oldCwd = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
    }
    void TearDown() override { QDir::setCurrent(m_oldCwd); }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Runs the due minute of a table made of `lines`.
    void runDue(const QStringList& lines, TaskSchedulerServices services)
    {
        FakeClock clock(kDue);
        FakeHintWindow hint;
        services.clock = &clock;
        services.hint = &hint;
        services.taskTimerOn = [] { return true; };
        SaveTextList(path(QStringLiteral("Tasks.lit")), lines);
        TAutoTask table;
        table.LoadFromFile(path(QStringLiteral("Tasks.lit")));
        TaskScheduler scheduler(std::move(services));
        scheduler.setTable(&table);
        scheduler.Timer2Timer();
    }

    void expectNothingSmuggled()
    {
        for (const QString& mark : {QStringLiteral("pwned"), QStringLiteral("pwned2")})
            EXPECT_FALSE(QFileInfo::exists(path(mark))) << "a shell ran part of the path";
    }

    QTemporaryDir m_dir;
    QString m_oldCwd;
};

} // namespace
