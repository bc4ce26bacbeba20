// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ClockChanges.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QSocketNotifier;

// Clock changes as Linux tells them: the kernel cancels a CLOCK_REALTIME
// timerfd armed with TFD_TIMER_CANCEL_ON_SET whenever the clock is set;
// logind sends PrepareForSleep(false) on the system bus when the machine
// wakes; the time zone is the file /etc/localtime, which tools replace by
// swapping a symlink, so both the file and its folder are watched.
class LinuxClockChanges final : public QObject, public IClockChanges
{
    Q_OBJECT

public:
    struct Sources
    {
        // The bus on which logind is heard; none: the system bus.
        std::optional<QDBusConnection> bus;
        // The time-zone file; empty: not watched.
        QString zoneFile = QStringLiteral("/etc/localtime");
        // Whether to hear the kernel when the clock is set.
        bool clockSet = true;
    };

    // The system's own sources.
    LinuxClockChanges();
    explicit LinuxClockChanges(Sources sources, QObject* parent = nullptr);
    ~LinuxClockChanges() override;

    void setChanged(std::function<void()> handler) override { m_changed = std::move(handler); }

    // Whether each source could be set up; a missing one is not an error
    // (no logind in a container, a kernel without the cancel flag).
    bool watchesClock() const { return m_timerFd >= 0; }
    bool watchesSleep() const { return m_watchesSleep; }

private Q_SLOTS:
    void onPrepareForSleep(bool sleeping);

private:
    bool armClockTimer();
    void readClockTimer();
    void zoneMayHaveChanged();
    QByteArray zoneState() const;
    void report();

    int m_timerFd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_watchesSleep = false;
    QString m_zoneFile;
    QFileSystemWatcher m_zoneWatch;
    QByteArray m_zoneState;
    std::function<void()> m_changed;
};
