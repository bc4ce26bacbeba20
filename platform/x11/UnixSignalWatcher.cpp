// SPDX-License-Identifier: GPL-3.0-or-later
#include "UnixSignalWatcher.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The signal handler writes to [0] and the event loop reads from [1]; -1 means that no watcher
// holds the pair. Global because the handler is given no object.
int g_fds[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onSignal(int)
{
    // Only async-signal-safe calls here; the event loop does the rest.
    const char byte = 1;
    // A full buffer drops the byte, which loses nothing: the unread ones already wake the reader.
    [[maybe_unused]] const auto n = ::write(g_fds[0], &byte, 1);
}

// Once the program is asked to end, no dialog may hold it: a box up at that
// moment waits in a loop of its own, where the program's end cannot reach,
// and one opened on the way out would wait there too.
class DialogDismisser final : public QObject
{
public:
    void start()
    {
        if (m_started)
            return;
        m_started = true;
        qApp->installEventFilter(this);
    }

    static void rejectOpenDialogs()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
                dialog->reject();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow()) {
                // After the show: a dialog rejected before its loop runs
                // would start the loop all the same.
                QMetaObject::invokeMethod(
                    dialog,
                    [guard = QPointer<QDialog>(dialog)] {
                        if (guard)
                            guard->reject();
                    },
                    Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_started = false;
};

} // namespace

UnixSignalWatcher::UnixSignalWatcher() = default;

UnixSignalWatcher::~UnixSignalWatcher()
{
    if (!m_notifier)
        return;
    struct sigaction sa
    {
    };
    // Restored before the sockets close, so that later signals do not write to a closed
    // descriptor.
    sa.sa_handler = SIG_DFL;
    for (int s : kSignals)
        ::sigaction(s, &sa, nullptr);
    m_notifier.reset();
    ::close(g_fds[0]);
    ::close(g_fds[1]);
    g_fds[0] = g_fds[1] = -1;
}

bool UnixSignalWatcher::watch(std::function<void()> onRequest)
{
    m_onRequest = std::move(onRequest);
    if (m_notifier)
        return true;
    if (g_fds[0] != -1 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_fds) != 0)
        return false;
    ::fcntl(g_fds[0], F_SETFL, O_NONBLOCK);
    ::fcntl(g_fds[1], F_SETFL, O_NONBLOCK);
    m_notifier = std::make_unique<QSocketNotifier>(g_fds[1], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] {
        char buffer[16];
        while (::read(g_fds[1], buffer, sizeof buffer) > 0) {
        }
        if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
            if (!m_dismisser)
                m_dismisser = std::make_unique<DialogDismisser>();
            static_cast<DialogDismisser*>(m_dismisser.get())->start();
            DialogDismisser::rejectOpenDialogs();
        }
        if (m_onRequest)
            m_onRequest();
    });
    struct sigaction sa
    {
    };
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : kSignals)
        ::sigaction(s, &sa, nullptr);
    return true;
}
