// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopSession.h"

#include "LoggedProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// xcb allocates replies with malloc and leaves freeing them to the caller, so a unique_ptr with
// the default delete would be the wrong match.
template <typename T> struct FreeReply
{
    void operator()(T* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply<T>>;

} // namespace

DesktopSession::DesktopSession() : DesktopSession(Options{}) {}

DesktopSession::DesktopSession(const Options& options) : m_options(options)
{
    // Being set is enough, whatever the value. The logs and screenshots under m_root then stay
    // after the run.
    if (qEnvironmentVariableIsSet("LUMET_KEEP_DESKTOP_FILES"))
        m_root.setAutoRemove(false);
}

DesktopSession::~DesktopSession()
{
    // The destructor body runs before members are destroyed, so the processes are down before
    // m_root removes the folder they write to.
    stopAll();
}

QString DesktopSession::root() const
{
    return m_root.path();
}
QString DesktopSession::home() const
{
    return m_root.filePath(QStringLiteral("home"));
}
QString DesktopSession::configHome() const
{
    return m_root.filePath(QStringLiteral("home/.config"));
}
QString DesktopSession::dataHome() const
{
    return m_root.filePath(QStringLiteral("home/.local/share"));
}
QString DesktopSession::runtimeDir() const
{
    return m_root.filePath(QStringLiteral("runtime"));
}
qint64 DesktopSession::trayPid() const
{
    // QProcess reports pid 0 once the process has ended, so 0 stands for both no tray and a tray
    // that is gone.
    return m_trayer ? m_trayer->processId() : 0;
}

bool DesktopSession::fail(const QString& message)
{
    // Always returns false, so callers can write `return fail(...)`. The message is complete
    // before stopAll() deletes the processes, which lets it quote a process's errorString(); after
    // this call no helper or program pointer may be used.
    m_error = message;
    stopAll();
    return false;
}

bool DesktopSession::start()
{
    if (!m_root.isValid())
        return fail(QStringLiteral("cannot make a temporary folder"));
    for (const QString& dir : {home(), configHome(), dataHome(), runtimeDir(),
                               m_root.filePath(QStringLiteral("home/.cache"))}) {
        if (!QDir().mkpath(dir))
            return fail(QStringLiteral("cannot make %1").arg(dir));
    }
    // XDG_RUNTIME_DIR must be private to the user.
    ::chmod(QFile::encodeName(runtimeDir()).constData(), 0700);

    if (!startXvfb() || !startBus())
        return false;
    switch (m_options.desktop) {
    case Desktop::Xfce:
        return startXfce();
    case Desktop::Mate:
        return startMate();
    case Desktop::Openbox:
        break;
    }
    return startOpenbox();
}

bool DesktopSession::startOpenbox()
{
    if (m_options.windowManager) {
        startHelper(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")},
                    QStringLiteral("openbox.log"));
        if (!waitUntil(
                [this] { return rootHasProperty(QStringLiteral("_NET_SUPPORTING_WM_CHECK")); }))
            return fail(QStringLiteral("openbox did not become ready"));
    }
    if (m_options.tray) {
        m_trayer = startHelper(
            QStringLiteral("trayer"),
            {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
             QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
             QStringLiteral("--height"), QStringLiteral("24"), QStringLiteral("--SetDockType"),
             QStringLiteral("true"), QStringLiteral("--transparent"), QStringLiteral("false")},
            QStringLiteral("trayer.log"));
        if (!waitUntil(
                [this] { return selectionOwner(QStringLiteral("_NET_SYSTEM_TRAY_S0")) != 0; }))
            return fail(QStringLiteral("trayer did not become ready"));
    }
    return true;
}

namespace {

// A panel that finds no configuration asks the user how to set it up; this
// one holds the tray alone, at the bottom.
constexpr char kXfcePanel[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=8;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="28"/>
      <property name="icon-size" type="uint" value="22"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
)";

} // namespace

bool DesktopSession::startXfce()
{
    const QString channels = configHome() + QStringLiteral("/xfce4/xfconf/xfce-perchannel-xml");
    QFile panel(channels + QStringLiteral("/xfce4-panel.xml"));
    if (!QDir().mkpath(channels) || !panel.open(QIODevice::WriteOnly) ||
        panel.write(kXfcePanel) != qint64(sizeof kXfcePanel - 1))
        return fail(QStringLiteral("cannot seed the panel's configuration"));
    panel.close();
    // Started side by side: each waits for the X server and xfconf (which
    // the bus starts on demand) alone, not for the others.
    startHelper(QStringLiteral("xfsettingsd"), {QStringLiteral("--no-daemon")},
                QStringLiteral("xfsettingsd.log"));
    if (m_options.windowManager)
        startHelper(QStringLiteral("xfwm4"),
                    {m_options.compositing ? QStringLiteral("--compositor=on")
                                           : QStringLiteral("--compositor=off")},
                    QStringLiteral("xfwm4.log"));
    if (m_options.tray)
        startHelper(QStringLiteral("xfce4-panel"), {}, QStringLiteral("xfce4-panel.log"));
    if (m_options.windowManager && !waitForWindowManager(QStringLiteral("xfwm4")))
        return false;
    if (m_options.tray && !waitForPanel(QStringLiteral("xfce4-panel")))
        return false;
    return !m_options.desktopWindow || startDesktopWindow();
}

bool DesktopSession::startMate()
{
    // Marco reads its compositing switch at start and follows it later.
    if (runTool(QStringLiteral("gsettings"),
                {QStringLiteral("set"), QStringLiteral("org.mate.Marco.general"),
                 QStringLiteral("compositing-manager"),
                 m_options.compositing ? QStringLiteral("true") : QStringLiteral("false")}) != 0)
        return fail(QStringLiteral("cannot set marco's compositing"));
    if (m_options.windowManager)
        startHelper(QStringLiteral("marco"), {}, QStringLiteral("marco.log"));
    if (m_options.tray)
        startHelper(QStringLiteral("mate-panel"), {}, QStringLiteral("mate-panel.log"));
    if (m_options.windowManager && !waitForWindowManager(QStringLiteral("marco")))
        return false;
    if (m_options.tray && !waitForPanel(QStringLiteral("mate-panel")))
        return false;
    return !m_options.desktopWindow || startDesktopWindow();
}

bool DesktopSession::waitForWindowManager(const QString& name)
{
    const bool ready = waitUntil([this] {
        return rootHasProperty(QStringLiteral("_NET_SUPPORTING_WM_CHECK")) &&
               (selectionOwner(QStringLiteral("_NET_WM_CM_S0")) != 0) == m_options.compositing;
    });
    return ready || fail(QStringLiteral("%1 did not become ready").arg(name));
}

bool DesktopSession::waitForPanel(const QString& name)
{
    // Ready once its tray is registered as a status-notifier host and the
    // panel stands still (it is mapped first and placed after).
    std::vector<QRect> last;
    const bool ready = waitUntil(
        [&] {
            if (!statusNotifierHostReady())
                return false;
            const std::vector<QRect> now = panels();
            const bool settled = !now.empty() && now == last;
            last = now;
            return settled;
        },
        30000, 200);
    return ready || fail(QStringLiteral("%1 did not become ready").arg(name));
}

bool DesktopSession::startDesktopWindow()
{
    if (m_desktopWindow)
        return fail(QStringLiteral("the desktop window runs already"));
    if (m_options.desktop == Desktop::Xfce)
        m_desktopWindow =
            startHelper(QStringLiteral("xfdesktop"), {}, QStringLiteral("xfdesktop.log"));
    else if (m_options.desktop == Desktop::Mate)
        m_desktopWindow =
            startHelper(QStringLiteral("caja"),
                        {QStringLiteral("--force-desktop"), QStringLiteral("--no-default-window")},
                        QStringLiteral("caja.log"));
    else
        return fail(QStringLiteral("openbox has no desktop window"));
    if (!waitUntil([this] { return desktopWindow().has_value(); }))
        return fail(QStringLiteral("the desktop window did not show"));
    return true;
}

qint64 DesktopSession::desktopWindowPid() const
{
    return m_desktopWindow ? m_desktopWindow->processId() : 0;
}

std::optional<quint32> DesktopSession::desktopWindow() const
{
    const qint64 pid = desktopWindowPid();
    if (pid <= 0)
        return std::nullopt;
    for (const Window& w : windows())
        if (w.pid == pid && w.viewable &&
            w.windowType.contains(QStringLiteral("_NET_WM_WINDOW_TYPE_DESKTOP")))
            return w.id;
    return std::nullopt;
}

std::vector<quint32> DesktopSession::stacking() const
{
    QList<quint32> values;
    quint32 type = 0;
    readProperty(m_rootWindow, QStringLiteral("_NET_CLIENT_LIST_STACKING"), &type, &values);
    return {values.begin(), values.end()};
}

std::vector<QRect> DesktopSession::panels() const
{
    std::vector<QRect> result;
    for (const Window& w : windows())
        if (w.viewable && w.geometry.width() > 1 &&
            w.windowType.contains(QStringLiteral("_NET_WM_WINDOW_TYPE_DOCK")))
            result.push_back(w.geometry);
    return result;
}

bool DesktopSession::statusNotifierHostReady()
{
    QByteArray out;
    return runTool(QStringLiteral("gdbus"),
                   {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                    QStringLiteral("org.kde.StatusNotifierWatcher"),
                    QStringLiteral("--object-path"), QStringLiteral("/StatusNotifierWatcher"),
                    QStringLiteral("--method"),
                    QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                    QStringLiteral("org.kde.StatusNotifierWatcher"),
                    QStringLiteral("IsStatusNotifierHostRegistered")},
                   &out, 10000) == 0 &&
           out.contains("true");
}

QProcess* DesktopSession::startHelper(const QString& program, const QStringList& args,
                                      const QString& log)
{
    // Does not wait for the start. A helper that is missing or ends at once shows up as a timeout
    // in the caller's waitUntil().
    auto* process = new QProcess;
    process->setProcessEnvironment(environment());
    process->setChildProcessModifier(dieWithParent());
    process->setStandardOutputFile(m_root.filePath(log));
    // Opening the file for stdout has just truncated it; Append keeps the second opening from
    // doing so again and lets both streams share one log.
    process->setStandardErrorFile(m_root.filePath(log), QIODevice::Append);
    process->start(program, args);
    m_helpers.push_back(process);
    return process;
}

bool DesktopSession::startXvfb()
{
    // -displayfd makes the server pick a free display and print its number
    // once it accepts connections, so no guessing and no lock races.
    auto* xvfb = new QProcess;
    // Registered before anything can go wrong, so that each fail() below also stops and deletes
    // it.
    m_helpers.push_back(xvfb);
    xvfb->setChildProcessModifier(dieWithParent());
    xvfb->setStandardErrorFile(m_root.filePath(QStringLiteral("xvfb.log")));
    xvfb->start(
        QStringLiteral("Xvfb"),
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
         QStringLiteral("0"),
         QStringLiteral("%1x%2x24").arg(m_options.screen.width()).arg(m_options.screen.height()),
         QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!xvfb->waitForStarted(10000))
        return fail(QStringLiteral("cannot start Xvfb: %1").arg(xvfb->errorString()));
    // The number may arrive in pieces, so it is collected up to the newline: "10" followed by
    // "2\n" must become 102, not 10.
    QByteArray number;
    const QDeadlineTimer deadline(30000);
    while (!number.contains('\n') && !deadline.hasExpired()) {
        // waitForReadyRead() returns false for a timeout as well as for a process that ended. Only
        // the state tells them apart: a slow server gets more 500 ms rounds, a dead one ends the
        // loop early.
        if (!xvfb->waitForReadyRead(500) && xvfb->state() != QProcess::Running)
            break;
        number += xvfb->readAllStandardOutput();
    }
    bool ok = false;
    // With "99\n" this gives 99 and the display ":99". Empty output leaves ok false, which covers
    // a server that ended without printing.
    const int n = number.trimmed().toInt(&ok);
    if (!ok)
        return fail(QStringLiteral("Xvfb did not report a display"));
    m_display = QStringLiteral(":%1").arg(n);

    int screen = 0;
    // A failed connection is normally still an object, in an error state, and has to be released
    // too. Keeping it in m_xcb lets the stopAll() inside fail() do that.
    m_xcb = xcb_connect(m_display.toLatin1().constData(), &screen);
    if (!m_xcb || xcb_connection_has_error(m_xcb))
        return fail(QStringLiteral("cannot connect to %1").arg(m_display));
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_xcb));
    // xcb offers the screens only through an iterator, so step forward to the one xcb_connect()
    // picked.
    for (int i = 0; i < screen; ++i)
        xcb_screen_next(&it);
    m_rootWindow = it.data->root;
    return true;
}

bool DesktopSession::startBus()
{
    // A private session bus: nothing reaches the user's own desktop services,
    // and a status-notifier host there cannot take the tray icon away from
    // trayer.
    auto* bus = new QProcess;
    m_helpers.push_back(bus);
    // This environment has the private DISPLAY but no bus address of its own yet, since
    // m_busAddress is set only at the end of this function.
    bus->setProcessEnvironment(environment());
    bus->setChildProcessModifier(dieWithParent());
    bus->setStandardErrorFile(m_root.filePath(QStringLiteral("dbus.log")));
    // With --nofork the daemon stays our direct child. A forked copy would not inherit the
    // parent-death signal, and its pid would not be the one QProcess terminates.
    bus->start(QStringLiteral("dbus-daemon"),
               {QStringLiteral("--session"), QStringLiteral("--nofork"),
                QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    QByteArray address;
    const QDeadlineTimer deadline(30000);
    while (!address.contains('\n') && !deadline.hasExpired()) {
        if (!bus->waitForReadyRead(500) && bus->state() != QProcess::Running)
            break;
        address += bus->readAllStandardOutput();
    }
    // Only a complete line counts. An address cut short by the deadline or by the daemon's exit
    // would be useless to every program started later.
    if (!address.contains('\n'))
        return fail(QStringLiteral("dbus-daemon did not report its address"));
    m_busAddress = QString::fromUtf8(address.trimmed());
    return true;
}

void DesktopSession::stopBusChildren()
{
    // Services the bus started on demand (xfconfd, dconf, the panel's
    // applets) are its children, not ours: they are ended by their process
    // id before the bus goes, or they would outlive the test.
    if (m_helpers.size() < 2 || m_helpers[1]->state() != QProcess::Running)
        return;
    const QString task = QStringLiteral("/proc/%1/task").arg(m_helpers[1]->processId());
    std::vector<pid_t> children;
    for (const QString& tid : QDir(task).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(task + QLatin1Char('/') + tid + QStringLiteral("/children"));
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& pid : file.readAll().split(' '))
                if (pid.trimmed().toInt() > 0)
                    children.push_back(pid.trimmed().toInt());
    }
    for (pid_t pid : children)
        ::kill(pid, SIGTERM);
    const QDeadlineTimer deadline(3000);
    for (pid_t pid : children) {
        while (::kill(pid, 0) == 0 && !deadline.hasExpired())
            QThread::msleep(20);
        if (::kill(pid, 0) == 0)
            ::kill(pid, SIGKILL);
    }
}

void DesktopSession::stopAll()
{
    for (QProcess* p : m_programs)
        stopProgram(p, 3000);
    expectNoUnexpectedWarnings(m_programs, m_allowedWarnings);
    // Helpers in reverse order of starting: the tray and the window manager
    // before the X server they talk to.
    for (auto it = m_helpers.rbegin(); it != m_helpers.rend(); ++it) {
        QProcess* p = *it;
        if (it + 2 == m_helpers.rend())
            stopBusChildren(); // Xvfb, then the bus, come first
        if (p->state() != QProcess::NotRunning) {
            p->terminate();
            if (!p->waitForFinished(3000)) {
                p->kill();
                p->waitForFinished(3000);
            }
        }
    }
    if (m_xcb) {
        xcb_disconnect(m_xcb);
        m_xcb = nullptr;
    }
    qDeleteAll(m_programs);
    qDeleteAll(m_helpers);
    m_programs.clear();
    m_helpers.clear();
    m_trayer = nullptr;
    m_desktopWindow = nullptr;
}

QProcessEnvironment DesktopSession::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : env.keys()) {
        // Nothing of the caller's desktop session may leak in.
        if (name.startsWith(QLatin1String("XDG_")) || name.startsWith(QLatin1String("DBUS_")) ||
            name.startsWith(QLatin1String("QT_")) || name == QLatin1String("WAYLAND_DISPLAY") ||
            name == QLatin1String("XAUTHORITY") || name == QLatin1String("SESSION_MANAGER") ||
            name == QLatin1String("DESKTOP_SESSION"))
            env.remove(name);
    }
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("HOME"), home());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_root.filePath(QStringLiteral("home/.cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (m_options.desktop != Desktop::Openbox) {
        // What the desktop's own session sets; no virtual file systems and
        // no accessibility bus, which the bus would start and keep.
        env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), m_options.desktop == Desktop::Xfce
                                                              ? QStringLiteral("XFCE")
                                                              : QStringLiteral("MATE"));
        env.insert(QStringLiteral("GIO_USE_VFS"), QStringLiteral("local"));
        env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    }
    if (!m_busAddress.isEmpty())
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
    // Chromium inside Qt WebEngine refuses to run as root with its sandbox,
    // and there is no GPU on the test machines.
    if (::getuid() == 0)
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
    return env;
}

QProcess* DesktopSession::startProgram(const QString& program, const QStringList& args,
                                       const QProcessEnvironment& extra)
{
    QProcessEnvironment env = environment();
    for (const QString& name : extra.keys())
        env.insert(name, extra.value(name));
    const QString log = m_root.filePath(QStringLiteral("program-%1-%2.log")
                                            .arg(QFileInfo(program).fileName())
                                            .arg(m_programs.size()));
    QProcess* process = startLoggedProgram(program, args, env, log, &m_error);
    if (process)
        m_programs.push_back(process);
    return process;
}

QString DesktopSession::programLog(const QProcess* process) const
{
    return loggedOutput(process);
}

bool DesktopSession::stopProgram(QProcess* process, int graceMs)
{
    // Null or already ended counts as stopped, so stopAll() can pass programs that a test has
    // stopped before.
    if (!process || process->state() == QProcess::NotRunning)
        return true;
    process->terminate();
    if (process->waitForFinished(graceMs))
        return true;
    process->kill();
    // Waits for the killed process to be reaped. The QProcess stays in m_programs, so its exit
    // status can still be read until stopAll().
    process->waitForFinished(3000);
    return false;
}

int DesktopSession::runTool(const QString& program, const QStringList& args, QByteArray* out,
                            int timeoutMs)
{
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.setChildProcessModifier(dieWithParent());
    tool.start(program, args);
    // Also false when the tool could not be started at all, so a missing tool gives -1 just like
    // one that ran too long. In both cases `out` is left untouched.
    if (!tool.waitForFinished(timeoutMs)) {
        tool.kill();
        tool.waitForFinished(3000);
        return -1;
    }
    if (out)
        *out = tool.readAllStandardOutput();
    // A tool that crashed has no meaningful exit code and gives -1 too. Its output has been stored
    // by then, as it is for a nonzero exit code.
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

bool DesktopSession::waitUntil(const std::function<bool()>& condition, int timeoutMs, int pollMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so it runs at least once even with a timeout of
    // 0, and once more after the last sleep.
    for (;;) {
        if (condition())
            return true;
        if (deadline.hasExpired())
            return false;
        // processEvents() returns as soon as no events are pending; pollMs is only its upper
        // limit. The sleep is what keeps this loop from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, pollMs);
        QThread::msleep(static_cast<unsigned long>(pollMs));
    }
}

quint32 DesktopSession::rootWindow() const
{
    return m_rootWindow;
}

quint32 DesktopSession::atom(const QString& name) const
{
    if (!m_xcb)
        return 0;
    const QByteArray n = name.toLatin1();
    // The 0 means "not only if it exists": the server creates an atom for an unknown name. A
    // result of 0 therefore means a failed request, not a name nobody has used.
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        m_xcb, xcb_intern_atom(m_xcb, 0, static_cast<uint16_t>(n.size()), n.constData()), nullptr));
    return reply ? reply->atom : 0;
}

quint32 DesktopSession::selectionOwner(const QString& selection) const
{
    if (!m_xcb)
        return 0;
    // An unowned selection has owner 0, the same value as a failed request, so callers can simply
    // poll for nonzero.
    Reply<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
        m_xcb, xcb_get_selection_owner(m_xcb, atom(selection)), nullptr));
    return reply ? reply->owner : 0;
}

QString DesktopSession::readProperty(quint32 window, const QString& property, quint32* type,
                                     QList<quint32>* cardinals) const
{
    // Cleared before any early return, so that type 0 reliably means the property is absent or
    // could not be read. The returned text cannot tell this, as a present property may be empty.
    if (type)
        *type = 0;
    if (!m_xcb)
        return {};
    // The length is in 32-bit units, so at most 16384 bytes are read and longer values are cut
    // there. Any type is accepted; the reply says which one it was.
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_xcb,
        xcb_get_property(m_xcb, 0, window, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
        nullptr));
    if (!reply || reply->type == XCB_NONE)
        return {};
    if (type)
        *type = reply->type;
    const int len = xcb_get_property_value_length(reply.get());
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
    // xcb delivers format 32 as real 4-byte values, unlike Xlib with its longs. The length is in
    // bytes: 12 bytes are 3 values. They are appended, so a caller that reuses a list must clear
    // it first.
    if (cardinals && reply->format == 32) {
        const auto* values = reinterpret_cast<const quint32*>(data);
        for (int i = 0; i < len / 4; ++i)
            cardinals->append(values[i]);
    }
    // The explicit length keeps embedded NULs, which windows() needs to split WM_CLASS.
    if (reply->format == 8)
        return QString::fromUtf8(data, len);
    return QStringLiteral("?"); // present, not text
}

bool DesktopSession::rootHasProperty(const QString& property) const
{
    quint32 type = 0;
    readProperty(m_rootWindow, property, &type);
    return type != 0;
}

std::vector<DesktopSession::Window> DesktopSession::windows() const
{
    std::vector<Window> result;
    if (!m_xcb)
        return result;
    // Many windows share the same few state and type atoms, and each name lookup is a round trip
    // to the server. The cache lives for one call only.
    std::map<quint32, QString> atomNames;
    auto atomName = [&](quint32 a) {
        auto it = atomNames.find(a);
        if (it != atomNames.end())
            return it->second;
        Reply<xcb_get_atom_name_reply_t> r(
            xcb_get_atom_name_reply(m_xcb, xcb_get_atom_name(m_xcb, a), nullptr));
        QString n = r ? QString::fromLatin1(xcb_get_atom_name_name(r.get()),
                                            xcb_get_atom_name_name_length(r.get()))
                      : QString();
        atomNames[a] = n;
        return n;
    };

    // Depth-first walk with a stack of {window, parent} pairs. Children are pushed in the server's
    // order and taken from the back, so for a root with children A and B, B and everything below
    // it comes before A.
    std::vector<std::pair<quint32, quint32>> pending{{m_rootWindow, 0}};
    while (!pending.empty()) {
        const auto [id, parent] = pending.back();
        pending.pop_back();
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_xcb, xcb_query_tree(m_xcb, id), nullptr));
        if (!tree)
            continue; // gone meanwhile
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
            pending.emplace_back(children[i], id);
        // The root's children are queued by now; the root itself is not reported. trayIconsOf()
        // relies on its absence to end its walk upwards.
        if (id == m_rootWindow)
            continue;

        Window w;
        w.id = id;
        w.parent = parent;
        Reply<xcb_get_window_attributes_reply_t> attr(
            xcb_get_window_attributes_reply(m_xcb, xcb_get_window_attributes(m_xcb, id), nullptr));
        Reply<xcb_get_geometry_reply_t> geo(
            xcb_get_geometry_reply(m_xcb, xcb_get_geometry(m_xcb, id), nullptr));
        // Geometry replies give a position relative to the parent, which is often a window
        // manager's frame. Translating the window's own 0,0 gives root coordinates, as needed for
        // grab() and click().
        Reply<xcb_translate_coordinates_reply_t> pos(xcb_translate_coordinates_reply(
            m_xcb, xcb_translate_coordinates(m_xcb, id, m_rootWindow, 0, 0), nullptr));
        // The window vanished between the queries. Half-filled entries would mislead the callers,
        // so it is dropped.
        if (!attr || !geo || !pos)
            continue;
        // Viewable means that the window and all its ancestors are mapped; a mapped window inside
        // an unmapped parent does not count.
        w.viewable = attr->map_state == XCB_MAP_STATE_VIEWABLE;
        w.overrideRedirect = attr->override_redirect;
        w.geometry = QRect(pos->dst_x, pos->dst_y, geo->width, geo->height);
        QList<quint32> values;
        quint32 type = 0;
        readProperty(id, QStringLiteral("_NET_WM_PID"), &type, &values);
        w.pid = values.isEmpty() ? 0 : values.first();
        w.name = readProperty(id, QStringLiteral("_NET_WM_NAME"));
        if (w.name.isEmpty())
            w.name = readProperty(id, QStringLiteral("WM_NAME"));
        // WM_CLASS holds two NUL-terminated strings, instance and class: "foo\0Foo\0" splits into
        // "foo", "Foo" and "". value(1) picks "Foo" and is empty when there is no second part.
        const QStringList cls = readProperty(id, QStringLiteral("WM_CLASS")).split(QChar(0));
        w.wmClass = cls.value(1);
        // readProperty() appends, so without this the pid would be looked up as an atom and end up
        // among the states.
        values.clear();
        readProperty(id, QStringLiteral("_NET_WM_STATE"), &type, &values);
        for (quint32 a : values)
            w.netWmState.append(atomName(a));
        values.clear();
        readProperty(id, QStringLiteral("_NET_WM_WINDOW_TYPE"), &type, &values);
        for (quint32 a : values)
            w.windowType.append(atomName(a));
        // Only the presence matters here, so the type is enough and the contents are ignored.
        readProperty(id, QStringLiteral("_XEMBED_INFO"), &type);
        w.xembed = type != 0;
        result.push_back(w);
    }
    return result;
}

std::vector<DesktopSession::Window> DesktopSession::windowsOf(qint64 pid) const
{
    std::vector<Window> result;
    if (pid <= 0)
        return result; // windows without _NET_WM_PID read as pid 0
    for (const Window& w : windows())
        if (w.pid == pid)
            result.push_back(w);
    return result;
}

std::vector<DesktopSession::Window> DesktopSession::trayIconsOf(qint64 pid) const
{
    if (pid <= 0)
        return {};
    // byId points into this vector, so it must stay unchanged while the map is in use. One
    // snapshot also keeps the parent links consistent with each other.
    const std::vector<Window> all = windows();
    std::map<quint32, const Window*> byId;
    for (const Window& w : all)
        byId[w.id] = &w;
    // Climbs from the icon's parent towards the root and stops there, as windows() leaves the root
    // out and the lookup fails. The trayPid() test guards against 0, which would match every
    // window without a pid.
    auto insideTray = [&](const Window& icon) {
        // Embedded icons are reparented into the tray host's own windows.
        for (auto it = byId.find(icon.parent); it != byId.end();
             it = byId.find(it->second->parent)) {
            if (it->second->wmClass == QLatin1String("Trayer") ||
                (trayPid() && it->second->pid == trayPid()))
                return true;
        }
        return false;
    };
    std::vector<Window> result;
    for (const Window& w : all) {
        // _XEMBED_INFO alone proves little, because Qt sets it on all its windows. Only an
        // ancestor that belongs to the tray shows that the icon has been embedded.
        if (w.pid == pid && w.xembed && w.viewable && insideTray(w))
            result.push_back(w);
    }
    return result;
}

std::vector<DesktopSession::Window> DesktopSession::popupsOf(qint64 pid) const
{
    // Tray icons are override-redirect too, once embedded.
    std::vector<quint32> icons;
    for (const Window& w : trayIconsOf(pid))
        icons.push_back(w.id);
    std::vector<Window> result;
    // Windows one pixel wide or high are left out, as nothing in them could be seen or clicked as
    // a popup.
    for (const Window& w : windowsOf(pid))
        if (w.viewable && w.overrideRedirect && w.geometry.width() > 1 && w.geometry.height() > 1 &&
            std::find(icons.begin(), icons.end(), w.id) == icons.end())
            result.push_back(w);
    return result;
}

QImage DesktopSession::grab(const QRect& area) const
{
    if (!m_xcb)
        return {};
    const QRect screen(QPoint(0, 0), m_options.screen);
    // A null rectangle means the whole screen. Others are clipped, since the server rejects areas
    // beyond the root: on a 1024x768 screen, 100x100 at 1000,700 becomes 24x68. Coordinates found
    // in the image are relative to the clipped corner.
    const QRect r = area.isNull() ? screen : area.intersected(screen);
    if (r.isEmpty())
        return {};
    Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        m_xcb,
        xcb_get_image(m_xcb, XCB_IMAGE_FORMAT_Z_PIXMAP, m_rootWindow, static_cast<int16_t>(r.x()),
                      static_cast<int16_t>(r.y()), static_cast<uint16_t>(r.width()),
                      static_cast<uint16_t>(r.height()), ~0u),
        nullptr));
    if (!reply || reply->depth != 24)
        return {};
    // Four bytes per pixel, so a full 1024x768 grab needs 3145728 bytes. The check keeps QImage
    // from reading past the end of a shorter reply.
    const int bytes = xcb_get_image_data_length(reply.get());
    if (bytes < r.width() * r.height() * 4)
        return {};
    // Xvfb's 24-bit visual is 32 bits per pixel, little-endian BGRX.
    QImage image(xcb_get_image_data(reply.get()), r.width(), r.height(), r.width() * 4,
                 QImage::Format_RGB32);
    // The QImage above only wraps the reply's buffer, which is freed on return. copy() gives the
    // caller pixels of its own.
    return image.copy();
}

QString DesktopSession::saveScreenshot(const QString& name) const
{
    // The counter is shared with the images readText() writes, so names never clash within a
    // session but their numbers can have gaps.
    const QString path = m_root.filePath(QStringLiteral("%1-%2.png").arg(name).arg(m_shots));
    const_cast<DesktopSession*>(this)->m_shots++;
    grab().save(path);
    return path;
}

bool DesktopSession::moveMouse(const QPoint& to)
{
    return runTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(to.x()),
                                               QString::number(to.y())}) == 0;
}

bool DesktopSession::click(const QPoint& at, int button)
{
    // Move first and let the pointer settle, so the click lands on the window
    // now under it rather than where the pointer was.
    return moveMouse(at) && runTool(QStringLiteral("xdotool"),
                                    {QStringLiteral("click"), QString::number(button)}) == 0;
}

bool DesktopSession::key(const QString& keys)
{
    // Each space-separated part becomes an argument of its own, pressed in turn: "ctrl+a Delete"
    // selects all and then deletes. Chords are joined with "+".
    QStringList args{QStringLiteral("key")};
    args += keys.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return runTool(QStringLiteral("xdotool"), args) == 0;
}

std::vector<DesktopSession::TextLine> DesktopSession::readText(const QImage& image, int scale)
{
    std::vector<TextLine> lines;
    if (image.isNull())
        return lines;
    // Small UI text reads far better enlarged and as black on white. Any ink
    // that stands out from the background counts, so that greyed-out
    // (disabled) captions are read as well as enabled ones.
    QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    int histogram[256] = {};
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            ++histogram[row[x]];
    }
    // The most frequent grey value is taken as the background, so dark themes work as well as
    // light ones. On a tie the darker value wins, as max_element returns the first maximum.
    const int background =
        static_cast<int>(std::max_element(histogram, histogram + 256) - histogram);
    // With a background of 240, text at 100 differs by 140 and turns black, while a shade of 220
    // differs by 20 and turns white. With a background of 30, text at 200 turns black as well,
    // which inverts light-on-dark text.
    for (int y = 0; y < grey.height(); ++y) {
        uchar* row = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            row[x] = std::abs(row[x] - background) > 24 ? 0 : 255;
    }
    // Scaled after the black-and-white step, so that smoothing softens the edges of the enlarged
    // letters instead of leaving blocks.
    const QImage big =
        grey.scaled(image.size() * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QString input = m_root.filePath(QStringLiteral("ocr-%1.png").arg(m_shots++));
    if (!big.save(input))
        return lines;
    QByteArray tsv;
    // "stdout" makes tesseract print its result, and --psm 6 treats the image as one uniform block
    // of text. A failure or timeout returns the same empty list as an image without text.
    if (runTool(QStringLiteral("tesseract"),
                {input, QStringLiteral("stdout"), QStringLiteral("--psm"), QStringLiteral("6"),
                 QStringLiteral("tsv")},
                &tsv, 60000) != 0)
        return lines;

    // level page block par line word left top width height conf text
    std::map<QString, TextLine> byLine;
    std::vector<QString> order;
    for (const QByteArray& row : tsv.split('\n')) {
        const QList<QByteArray> f = row.split('\t');
        // Level 5 rows are single words; the lower levels describe pages, blocks, paragraphs and
        // lines. The heading row is skipped too, as its first field is not "5".
        if (f.size() < 12 || f[0] != "5")
            continue;
        const QString text = QString::fromUtf8(f[11]).trimmed();
        if (text.isEmpty())
            continue;
        // Block, paragraph and line number together name one line, such as "1.1.2". The word
        // number is left out so that all words of the line share the key; the dots keep 1 and 11
        // distinct from 11 and 1.
        const QString key = QString::fromLatin1(f[2] + '.' + f[3] + '.' + f[4]);
        // Back to the coordinates of the given image, with positions rounded down and sizes up so
        // that a thin word never gets size 0. At scale 3, left 100 becomes 33 and width 10 becomes
        // (10 + 2) / 3 = 4.
        const QRect box(f[6].toInt() / scale, f[7].toInt() / scale,
                        (f[8].toInt() + scale - 1) / scale, (f[9].toInt() + scale - 1) / scale);
        auto it = byLine.find(key);
        if (it == byLine.end()) {
            byLine[key] = TextLine{text, box};
            order.push_back(key);
        } else {
            it->second.text += QLatin1Char(' ') + text;
            it->second.box |= box;
        }
    }
    // The map sorts its keys as strings, which would put "1.1.10" before "1.1.2"; `order` keeps
    // the sequence in which tesseract reported the lines.
    for (const QString& key : order)
        lines.push_back(byLine[key]);
    return lines;
}

QString DesktopSession::normalised(const QString& text)
{
    QString out;
    // "Save As..." becomes "saveas": spaces and punctuation go, and so does any difference in
    // case.
    for (QChar c : text)
        if (c.isLetterOrNumber())
            out += c.toLower();
    return out;
}

namespace {

// Levenshtein distance of `want` to `text`, or to the best-matching piece of
// `text` when `anywhere`.
int distance(const QString& text, const QString& want, bool anywhere)
{
    // row[j] is the cost of turning the text read so far into the first j letters of `want`.
    // Before any text that is j missing letters. One row is enough, as each step needs only the
    // previous one.
    std::vector<int> row(static_cast<size_t>(want.size()) + 1);
    for (size_t j = 0; j < row.size(); ++j)
        row[j] = static_cast<int>(j);
    // The cost of matching an empty piece of text, so with `anywhere` the result is never above
    // the length of `want`.
    int best = row.back();
    for (qsizetype i = 0; i < text.size(); ++i) {
        int diagonal = row[0];
        // A 0 lets a match begin at any position for free; otherwise the i + 1 letters read so far
        // all count as extra.
        row[0] = anywhere ? 0 : static_cast<int>(i + 1);
        for (size_t j = 1; j < row.size(); ++j) {
            const int up = row[j];
            // The cheapest of three: an extra letter in `text`, a missing letter of `want`, or the
            // two letters paired, which costs 1 if they differ. `diagonal` holds the previous
            // row's value at j - 1, which has already been overwritten.
            row[j] =
                std::min({up + 1, row[j - 1] + 1,
                          diagonal + (want[static_cast<qsizetype>(j - 1)] == text[i] ? 0 : 1)});
            diagonal = up;
        }
        // A match may also end anywhere, so the best value over all end positions counts. For
        // "xsavex" and "save" this gives 0, while the distance to the whole text is 2.
        best = std::min(best, row.back());
    }
    return anywhere ? best : row.back();
}

} // namespace

int DesktopSession::editDistance(const QString& read, const QString& want)
{
    // Compares the strings as they are, so case, spaces and punctuation count as errors unless the
    // caller passes both through normalised() first.
    return distance(read, want, false);
}

bool DesktopSession::containsNearly(const QString& text, const QString& want, int errors)
{
    // `errors` must stay below the length of `want`: matching an empty piece costs exactly that
    // many, so from there on every text would match. With 1 error allowed, "f1le" is accepted for
    // "file".
    return distance(text, want, true) <= errors;
}
