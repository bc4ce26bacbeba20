// SPDX-License-Identifier: GPL-3.0-or-later
#include "LinuxClockChanges.h"

#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

// The cancel timer never needs to expire; when it does anyway (a machine
// that runs that long), it is armed again.
constexpr time_t kFarAheadSeconds = 10L * 365 * 24 * 3600;

} // namespace

LinuxClockChanges::LinuxClockChanges() : LinuxClockChanges(Sources{}) {}

LinuxClockChanges::LinuxClockChanges(Sources sources, QObject* parent)
    : QObject(parent), m_zoneFile(std::move(sources.zoneFile))
{
    if (sources.clockSet)
        m_timerFd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_timerFd >= 0 && !armClockTimer()) {
        ::close(m_timerFd);
        m_timerFd = -1;
    }
    if (m_timerFd >= 0) {
        m_notifier = std::make_unique<QSocketNotifier>(m_timerFd, QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this,
                &LinuxClockChanges::readClockTimer);
    }

    QDBusConnection bus = sources.bus ? *sources.bus : QDBusConnection::systemBus();
    m_watchesSleep =
        bus.isConnected() &&
        bus.connect(QStringLiteral("org.freedesktop.login1"),
                    QStringLiteral("/org/freedesktop/login1"),
                    QStringLiteral("org.freedesktop.login1.Manager"),
                    QStringLiteral("PrepareForSleep"), this, SLOT(onPrepareForSleep(bool)));

    if (!m_zoneFile.isEmpty()) {
        m_zoneState = zoneState();
        const QString folder = QFileInfo(m_zoneFile).absolutePath();
        m_zoneWatch.addPath(folder);
        if (QFileInfo::exists(m_zoneFile))
            m_zoneWatch.addPath(m_zoneFile);
        connect(&m_zoneWatch, &QFileSystemWatcher::fileChanged, this,
                &LinuxClockChanges::zoneMayHaveChanged);
        connect(&m_zoneWatch, &QFileSystemWatcher::directoryChanged, this,
                &LinuxClockChanges::zoneMayHaveChanged);
    }
}

LinuxClockChanges::~LinuxClockChanges()
{
    m_notifier.reset();
    if (m_timerFd >= 0)
        ::close(m_timerFd);
}

bool LinuxClockChanges::armClockTimer()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    itimerspec spec{};
    spec.it_value.tv_sec = now.tv_sec + kFarAheadSeconds;
    return timerfd_settime(m_timerFd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec,
                           nullptr) == 0;
}

void LinuxClockChanges::readClockTimer()
{
    std::uint64_t expirations = 0;
    const ssize_t got = ::read(m_timerFd, &expirations, sizeof expirations);
    if (got < 0 && errno == EAGAIN)
        return;
    // Canceled (the clock was set) or expired: either way it must be armed
    // again, or it would report nothing more.
    const bool clockSet = got < 0 && errno == ECANCELED;
    if (!armClockTimer()) {
        m_notifier.reset();
        ::close(m_timerFd);
        m_timerFd = -1;
    }
    if (clockSet)
        report();
}

void LinuxClockChanges::onPrepareForSleep(bool sleeping)
{
    if (!sleeping)
        report();
}

QByteArray LinuxClockChanges::zoneState() const
{
    // What a swap or a rewrite of the file changes: where the link points,
    // and the file it reaches.
    QByteArray state = QFileInfo(m_zoneFile).symLinkTarget().toUtf8();
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(m_zoneFile).constData(), &info) == 0) {
        state += '|' + QByteArray::number(quint64(info.st_dev)) + ':' +
                 QByteArray::number(quint64(info.st_ino)) + ':' +
                 QByteArray::number(qint64(info.st_size)) + ':' +
                 QByteArray::number(qint64(info.st_mtim.tv_sec)) + '.' +
                 QByteArray::number(qint64(info.st_mtim.tv_nsec));
    }
    return state;
}

void LinuxClockChanges::zoneMayHaveChanged()
{
    // A replaced file drops out of the watch; the folder's watch sees the
    // new one come.
    if (!m_zoneWatch.files().contains(m_zoneFile) && QFileInfo::exists(m_zoneFile))
        m_zoneWatch.addPath(m_zoneFile);
    const QByteArray state = zoneState();
    if (state == m_zoneState)
        return; // another file of the folder changed
    m_zoneState = state;
    report();
}

void LinuxClockChanges::report()
{
    if (m_changed)
        m_changed();
}
