// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The task timer on simulated time. The driven QTimer is real, but its
// timeouts are delivered by the test at the moments the monotonic clock
// says, while the wall clock that the scheduler reads can be moved apart
// from it: set forward or back, put in another time zone, or run on while
// the monotonic clock stands (a sleep).
#include "lumet/tasks/AutoTask.h"
#include "lumet/tasks/TaskLine.h"
#include "lumet/tasks/TaskScheduler.h"
#include "platform/Shell.h"
#include "platform/fake/FakeClock.h"
#include "shared/TextListFile.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>

#include <functional>
#include <memory>

// Records which program was opened at which wall-clock time.
class RecordingShell final : public IShell
{
public:
    explicit RecordingShell(const IClock& clock) : m_clock(clock) {}
    bool open(const QString& path) override
    {
        const QDateTime now = m_clock.now();
        runs.append(path + QLatin1Char('@') + now.toString(QStringLiteral("hh:mm:ss.zzz ")) +
                    now.timeZoneAbbreviation());
        return true;
    }
    bool openDocument(const QString& path) override { return open(path); }

    QStringList runs;

private:
    const IClock& m_clock;
};

class SimulatedClock
{
public:
    SimulatedClock() : shell(clock) {}

    // A daily "Run program" task whose program is `name`.
    static QString task(const QString& name, int hour, int minute)
    {
        return JoinTaskFields(
            {"1", "3", name, "1", "", QString::number(hour), QString::number(minute), name, ""});
    }

    // Loads `lines`, makes the scheduler with `changes` and starts the task
    // timer at wall-clock time `wall`, as the main window starts it (every
    // second until its first tick).
    void start(const QStringList& lines, const QDateTime& wall, IClockChanges* changes)
    {
        const QString path = m_dir.filePath(QStringLiteral("Tasks.lit"));
        SaveTextList(path, lines);
        table.LoadFromFile(path);
        TaskSchedulerServices services;
        services.clock = &clock;
        services.clockChanges = changes;
        services.shell = &shell;
        services.taskTimerOn = [] { return true; };
        scheduler = std::make_unique<TaskScheduler>(std::move(services));
        scheduler->setTable(&table);
        scheduler->drive(timer);
        QObject::connect(scheduler.get(), &TaskScheduler::ticked, scheduler.get(),
                         [this] { scheduler->Timer2Timer(); });
        m_zone = wall.timeZone();
        m_offset = wall.toMSecsSinceEpoch() - m_monotonic;
        syncClock();
        timer.start(1000);
        armed();
    }

    // Runs the monotonic clock on for `ms`, delivering the timeouts that
    // fall due.
    void runFor(qint64 ms)
    {
        const qint64 end = m_monotonic + ms;
        for (;;) {
            qint64 next = m_armedAt + timer.interval();
            const qint64 fromLate = late ? next + m_offset - late->toMSecsSinceEpoch() : -1;
            if (fromLate >= 0 && fromLate < 1000)
                next += lateMs;
            if (!timer.isActive() || next > end)
                break;
            m_monotonic = next;
            syncClock();
            QMetaObject::invokeMethod(&timer, "timeout", Qt::DirectConnection);
            // The scheduler's queued tick, without letting the real timer run.
            QCoreApplication::sendPostedEvents();
            armed();
        }
        m_monotonic = end;
        syncClock();
    }

    // Moves the wall clock, then reports the change through `report`; a
    // timer that the scheduler aims afresh runs from now, one that it leaves
    // alone keeps its old aim.
    void change(const std::function<void()>& moveWallClock, const std::function<void()>& report)
    {
        moveWallClock();
        syncClock();
        const int aim = timer.interval();
        timer.setInterval(kUnaimed);
        report();
        if (reaimed())
            armed();
        else
            timer.setInterval(aim);
    }
    // Whether the scheduler aimed the timer afresh in the change under way.
    bool reaimed() const { return timer.interval() != kUnaimed; }
    void jump(qint64 ms) { m_offset += ms; }
    void setZone(const QTimeZone& zone) { m_zone = zone; }

    FakeClock clock;
    RecordingShell shell;
    QTimer timer;
    TAutoTask table;
    std::unique_ptr<TaskScheduler> scheduler;
    // A timeout due in the second from this instant on comes `lateMs` late
    // (the machine was busy).
    std::optional<QDateTime> late;
    int lateMs = 0;

private:
    static constexpr int kUnaimed = 24 * 3600 * 1000;

    void syncClock()
    {
        clock.current = QDateTime::fromMSecsSinceEpoch(m_monotonic + m_offset, m_zone);
    }
    void armed() { m_armedAt = m_monotonic; }

    QTemporaryDir m_dir;
    qint64 m_monotonic = 0;
    qint64 m_offset = 0; // wall clock minus monotonic clock
    QTimeZone m_zone;
    qint64 m_armedAt = 0;
};
