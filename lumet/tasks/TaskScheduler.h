// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

class IClock;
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
    // timeout to land just after the clock's next whole minute, so that second
    // 0 is seen early in that second while the program wakes once a minute,
    // not once a second (a second's wake-up is what an idle task timer would
    // cost). Each timeout emits ticked() afterwards, outside the timer's own
    // activation: Qt holds back a timer's next timeout while its handler
    // runs, and a reminder's modal loop must go on getting them.
    void drive(QTimer& timer);
    // Milliseconds from `now` to the tick just after the next whole minute.
    static int msecsToNextTick(const QTime& now);

    void setHintWindow(IHintWindow* hint) { m_services.hint = hint; }

Q_SIGNALS:
    // A driven timer's tick is due: connect Timer2Timer (or its forward).
    void ticked();

private:
    bool isDue(int task, const QDateTime& now, const QString& today) const;
    bool startsMinute(const QDateTime& now) const;

    TaskSchedulerServices m_services;
    const TAutoTask* m_table = nullptr;
    QDateTime m_lastTick;     // time of the previous tick
    QDateTime m_lastExamined; // the minute last examined, seconds cut off
};
