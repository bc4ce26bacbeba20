// SPDX-License-Identifier: GPL-3.0-or-later
#include "TaskScheduler.h"

#include "AutoTask.h"
#include "TaskLine.h"
#include "platform/Clock.h"
#include "platform/ClockChanges.h"
#include "platform/Power.h"
#include "platform/Shell.h"

#include <QPointer>
#include <QTimer>

namespace {

// The timer wakes this long before each whole minute, and is then aimed at
// the minute itself from a fresh reading of the wall clock: a wake-up that
// comes late under load still leaves time to aim, and the wall clock's own
// slewing cannot add up over a minute.
constexpr int kWakeLeadMs = 100;
// The tick lands this long after the whole minute, so that timer jitter never
// puts it just before one.
constexpr int kTickLagMs = 1;
// A tick this early in a minute, after one in the minute before, stands in for
// a second 0 that no tick fell in (the machine was busy); later, or after a
// longer gap (the timer was off, the machine slept), the minute is not made up
// for.
constexpr int kLateTickWindowMs = 2500;

int msecsIntoMinute(const QTime& t)
{
    return t.second() * 1000 + t.msec();
}

// The instant at which the wall-clock minute of `t` began.
qint64 minuteStartOf(const QDateTime& t)
{
    return t.toMSecsSinceEpoch() - msecsIntoMinute(t.time());
}

} // namespace

TaskScheduler::TaskScheduler(TaskSchedulerServices services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
    if (m_services.clockChanges)
        m_services.clockChanges->setChanged([this] { clockChanged(); });
}

TaskScheduler::~TaskScheduler()
{
    if (m_services.clockChanges)
        m_services.clockChanges->setChanged({});
}

int TaskScheduler::msecsToNextTick(const QTime& now)
{
    const int toMinute = 60000 - msecsIntoMinute(now);
    return toMinute > kWakeLeadMs ? toMinute - kWakeLeadMs : toMinute + kTickLagMs;
}

void TaskScheduler::clockChanged()
{
    const QDateTime now = m_services.clock->now();
    // The new clock's minutes are all new: one that comes again (the clock
    // set back) is examined again. The change stands in for a tick in the
    // minute before the next one, so that a late first tick still counts.
    m_lastExamined.reset();
    m_lastTick = now.toMSecsSinceEpoch();
    if (m_timer && m_timer->isActive())
        m_timer->start(msecsToNextTick(now.time()));
}

void TaskScheduler::drive(QTimer& timer)
{
    m_timer = &timer;
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, [this, &timer] {
        timer.setInterval(msecsToNextTick(m_services.clock->now().time()));
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT ticked(); }, Qt::QueuedConnection);
    });
}

bool TaskScheduler::startsMinute(const QDateTime& now) const
{
    const qint64 minute = minuteStartOf(now);
    if (minute == m_lastExamined)
        return false; // a second tick in the same second 0, or a re-entry
    if (now.time().second() == 0)
        return true;
    // No tick fell in second 0: the first tick after it examines the minute,
    // when the tick before fell in the minute before.
    return m_lastTick && *m_lastTick < minute && *m_lastTick >= minute - 60000 &&
           msecsIntoMinute(now.time()) <= kLateTickWindowMs;
}

void TaskScheduler::Timer2Timer()
{
    if (!m_services.taskTimerOn || !m_services.taskTimerOn()) {
        m_lastTick.reset();
        return;
    }
    const QDateTime now = m_services.clock->now();
    const bool examine = startsMinute(now);
    m_lastTick = now.toMSecsSinceEpoch();
    if (!examine)
        return;
    // Marked before any task runs: a tick re-entered from a reminder must
    // not examine this minute again.
    m_lastExamined = minuteStartOf(now);

    const QString today = ShortDateText(now.date());
    // The table is read afresh for each task: it may be gone by the time a
    // reminder closes (the program is ending).
    for (int task = 0; m_table && task < m_table->Count; ++task) {
        if (isDue(task, now, today))
            RunTask(task);
    }
}

bool TaskScheduler::isDue(int task, const QDateTime& now, const QString& today) const
{
    const auto hour = TaskNumber(m_table->GetField(task, TaskField::Hour));
    const auto minute = TaskNumber(m_table->GetField(task, TaskField::Minute));
    if (!hour || !minute || *hour != now.time().hour() || *minute != now.time().minute())
        return false;

    const QString cycleDay = m_table->GetField(task, TaskField::CycleDay);
    switch (TaskNumber(m_table->GetField(task, TaskField::Cycle)).value_or(0)) {
    case TaskCycle::EveryDay:
        return true;
    case TaskCycle::EveryWeek:
        // Qt counts Monday 1 to Sunday 7; the task file Sunday 0 to Saturday 6.
        return TaskNumber(cycleDay) == now.date().dayOfWeek() % 7;
    case TaskCycle::EveryMonth:
        return TaskNumber(cycleDay) == now.date().day();
    case TaskCycle::AssignedTime:
        return cycleDay == today;
    default:
        return false;
    }
}

void TaskScheduler::RunTask(int task)
{
    if (!m_table)
        return;
    const QString content = m_table->GetField(task, TaskField::Content);
    switch (TaskNumber(m_table->GetField(task, TaskField::Action)).value_or(0)) {
    case TaskAction::TurnOff:
        ShutdownComputer(true);
        break;
    case TaskAction::Restart:
        ShutdownComputer(false);
        break;
    case TaskAction::RunProgram:
        if (m_services.shell)
            m_services.shell->open(content); // a failure shows nothing
        break;
    case TaskAction::AlarmClock:
        if (m_services.playSoundReference)
            m_services.playSoundReference(content);
        break;
    case TaskAction::Hint: {
        if (!m_services.hint)
            break;
        m_services.hint->setHintText(content);
        const QString sound = m_table->GetField(task, TaskField::HintSound);
        if (!sound.isEmpty() && m_services.playSoundReference)
            m_services.playSoundReference(sound); // starts before the window shows
        // There is one reminder window: a reminder that falls due while it is
        // up takes its place there instead of opening a second one.
        if (m_services.hint->isHintShown())
            break;
        IHintWindow* hint = m_services.hint;
        if (m_services.runModalStep)
            m_services.runModalStep([hint] { hint->showHintModal(); });
        else
            hint->showHintModal();
        break;
    }
    default:
        break;
    }
}

void TaskScheduler::ShutdownComputer(bool powerOff)
{
    if (!m_services.power)
        return;
    const QPointer<TaskScheduler> self(this);
    m_services.power->shutdown(powerOff, [self, powerOff](const QString& reason) {
        if (!self)
            return; // the program is ending
        const QString text = powerOff ? QStringLiteral("The computer could not be turned off: %1.")
                                      : QStringLiteral("The computer could not be restarted: %1.");
        // Queued: the refusal may come straight from the request, inside the
        // tick's loop over the due tasks, and the box must not hold back the
        // tasks after it.
        QMetaObject::invokeMethod(
            self.data(),
            [self, message = text.arg(reason)] {
                if (self->m_services.showMessage)
                    self->m_services.showMessage(message);
            },
            Qt::QueuedConnection);
    });
}
