// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class IClock;
class IClockChanges;
class IPower;
class IShell;
class QTimer;
class TAutoTask;

// The reminder window as the scheduler uses it.
class IHintWindow
{
public:
    IHintWindow() = default;
    virtual ~IHintWindow() = default;
    IHintWindow(const IHintWindow&) = delete;
    IHintWindow& operator=(const IHintWindow&) = delete;

    // The text of the next showing; a window that is up shows it at once.
    virtual void setHintText(const QString& text) = 0;
    // Whether the window is up (a reminder is waiting to be closed).
    virtual bool isHintShown() const = 0;
    // Shows the window modally and returns when the user has closed it.
    virtual void showHintModal() = 0;
};

// What the scheduler works with. Not owned; all must outlive it.
struct TaskSchedulerServices
{
    IClock* clock = nullptr;
    // When the wall clock moves under the timer (set, new time zone, resume);
    // optional.
    IClockChanges* clockChanges = nullptr;
    IShell* shell = nullptr; // "Run program"
    IPower* power = nullptr; // turn off, restart
    IHintWindow* hint = nullptr;
    // The main window's sound routing (a ring or a file).
    std::function<void(const QString& reference)> playSoundReference;
    // The main window's StartTask.
    std::function<bool()> taskTimerOn;
    // The main window's modal-step protocol: commands disabled, `step`,
    // commands enabled again.
    std::function<void(const std::function<void()>& step)> runModalStep;
    // The main window's message box (caption "Lumet", one OK button), shown
    // by the modal-step protocol; it returns when the box is closed.
    std::function<void(const QString& text)> showMessage;
};

// The task timer: once a minute, runs the tasks of the table that are due.
class TaskScheduler : public QObject
{
    Q_OBJECT

public:
    explicit TaskScheduler(TaskSchedulerServices services, QObject* parent = nullptr);
    ~TaskScheduler() override;

    // The table that the ticks read; nullptr: no tasks (after the main window
    // has destroyed its table).
    void setTable(const TAutoTask* table) { m_table = table; }

    // One tick: in the first tick of a minute, runs that minute's due tasks in
    // table order, each after the one before it has returned (a reminder
    // returns when it is closed). A minute is examined once, also when no
    // tick falls in its second 0 or two ticks do. Re-entered from a
    // reminder's modal loop, it runs the tasks of later minutes meanwhile.
    void Timer2Timer();
    // Runs loaded task `task` by its Action; an Action that is not one of the
    // five does nothing.
    void RunTask(int task);
    // Turns the computer off (`powerOff`) or restarts it. Returns at once; a
    // refusal that comes back later is shown in a message box from a step of
    // its own, while the ticks and later tasks go on.
    void ShutdownComputer(bool powerOff);

    // Makes `timer` the scheduler's tick source: precise, and set on each
    // timeout to wake shortly before the clock's next whole minute and then
    // to land just after it, so that second 0 is seen at its start while the
    // program wakes twice a minute, not once a second (a second's wake-up is
    // what an idle task timer would cost). The timer runs on the monotonic
    // clock: after a clock change it is aimed afresh at the next whole minute
    // of the new wall clock. Each timeout emits ticked() afterwards, outside
    // the timer's own activation: Qt holds back a timer's next timeout while
    // its handler runs, and a reminder's modal loop must go on getting them.
    void drive(QTimer& timer);
    // Milliseconds from `now` to the next timeout: the wake shortly before
    // the next whole minute, or, from that wake on, the tick just after it.
    static int msecsToNextTick(const QTime& now);

    void setHintWindow(IHintWindow* hint) { m_services.hint = hint; }

Q_SIGNALS:
    // A driven timer's tick is due: connect Timer2Timer (or its forward).
    void ticked();

private:
    bool isDue(int task, const QDateTime& now, const QString& today) const;
    bool startsMinute(const QDateTime& now) const;
    void clockChanged();

    TaskSchedulerServices m_services;
    const TAutoTask* m_table = nullptr;
    QTimer* m_timer = nullptr; // the driven timer
    // Instants in milliseconds since the epoch, so that a local hour that
    // occurs twice (a fall-back night) is two hours here.
    std::optional<qint64> m_lastTick;     // the previous tick
    std::optional<qint64> m_lastExamined; // start of the minute last examined
};
