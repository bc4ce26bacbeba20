// SPDX-License-Identifier: GPL-3.0-or-later
#include "WaylandDesktop.h"

#include "LoggedProcess.h"

#include "DesktopSession.h"
#include "ProcessTree.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <set>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

const QSize kScreen(1280, 800);

// Linux input codes (KWin) and keysyms (Mutter) of the keys the tests press.
struct KeyCodes
{
    const char* name;
    unsigned evdev;
    unsigned keysym;
};
constexpr KeyCodes kKeys[] = {
    {"Escape", 1, 0xff1b}, {"Return", 28, 0xff0d},    {"Down", 108, 0xff54}, {"Super", 125, 0xffeb},
    {"Shift", 42, 0xffe1}, {"a", 30, 0x61},           {"p", 25, 0x70},       {"w", 17, 0x77},
    {"x", 45, 0x78},       {"BackSpace", 14, 0xff08},
};

template <typename T> struct FreeReply
{
    void operator()(T* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply<T>>;

} // namespace

WaylandDesktop::WaylandDesktop(Kind kind, bool withShell) : m_kind(kind), m_withShell(withShell)
{
    if (qEnvironmentVariableIsSet("LUMET_KEEP_DESKTOP_FILES"))
        m_root.setAutoRemove(false);
}

bool WaylandDesktop::waitUntil(const std::function<bool()>& condition, int timeoutMs, int pollMs)
{
    return DesktopSession::waitUntil(condition, timeoutMs, pollMs);
}

WaylandDesktop::~WaylandDesktop()
{
    stopAll();
}

QString WaylandDesktop::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Plasma:
        return QStringLiteral("Plasma");
    case Kind::Gnome:
        return QStringLiteral("Gnome");
    case Kind::GnomeWithTray:
        return QStringLiteral("GnomeWithTray");
    }
    return {};
}

QString WaylandDesktop::home() const
{
    return m_root.filePath(QStringLiteral("home"));
}
QString WaylandDesktop::configHome() const
{
    return m_root.filePath(QStringLiteral("home/.config"));
}
QString WaylandDesktop::dataHome() const
{
    return m_root.filePath(QStringLiteral("home/.local/share"));
}

bool WaylandDesktop::fail(const QString& message)
{
    m_error = message;
    stopAll();
    return false;
}

QProcessEnvironment WaylandDesktop::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : env.keys())
        if (name.startsWith(QLatin1String("XDG_")) || name.startsWith(QLatin1String("DBUS_")) ||
            name.startsWith(QLatin1String("QT_")) || name.startsWith(QLatin1String("KDE")) ||
            name.startsWith(QLatin1String("GNOME")) || name == QLatin1String("WAYLAND_DISPLAY") ||
            name == QLatin1String("DISPLAY") || name == QLatin1String("XAUTHORITY") ||
            name == QLatin1String("SESSION_MANAGER") || name == QLatin1String("DESKTOP_SESSION"))
            env.remove(name);
    env.insert(QStringLiteral("HOME"), home());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_root.filePath(QStringLiteral("home/.cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    if (m_kind == Kind::Plasma) {
        env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
        env.insert(QStringLiteral("KDE_FULL_SESSION"), QStringLiteral("true"));
        env.insert(QStringLiteral("KDE_SESSION_VERSION"), QStringLiteral("5"));
    } else {
        env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
    }
    if (!m_sessionBus.isEmpty())
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_sessionBus);
    if (!m_systemBus.isEmpty())
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_systemBus);
    if (!m_waylandDisplay.isEmpty())
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), m_waylandDisplay);
    if (!m_xDisplay.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), m_xDisplay);
    if (!m_xAuthority.isEmpty())
        env.insert(QStringLiteral("XAUTHORITY"), m_xAuthority);
    if (::getuid() == 0)
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
    return env;
}

QProcess* WaylandDesktop::startHelper(const QString& program, const QStringList& args,
                                      const QString& log, const QProcessEnvironment& env)
{
    auto* process = new QProcess;
    process->setProcessEnvironment(env);
    process->setChildProcessModifier(dieWithParent());
    process->setStandardOutputFile(m_root.filePath(log));
    process->setStandardErrorFile(m_root.filePath(log), QIODevice::Append);
    process->start(program, args);
    m_helpers.push_back(process);
    return process;
}

bool WaylandDesktop::start()
{
    if (!m_root.isValid())
        return fail(QStringLiteral("cannot make a temporary folder"));
    for (const char* dir : {"home/.config", "home/.local/share", "home/.cache", "runtime"})
        if (!QDir().mkpath(m_root.filePath(QLatin1String(dir))))
            return fail(QStringLiteral("cannot make %1").arg(QLatin1String(dir)));
    ::chmod(QFile::encodeName(m_root.filePath(QStringLiteral("runtime"))).constData(), 0700);
    // Services that leave their parent (the bus's, the compositor's) come
    // back to this process rather than to init, so that they are found and
    // ended with the desktop.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);

    if (!startBuses())
        return false;
    if (!(m_kind == Kind::Plasma ? startPlasma() : startGnome()))
        return false;
    return true;
}

bool WaylandDesktop::startBuses()
{
    // A bus of its own stands for the system bus: both shells talk to login
    // and account services there and abort without one; a private one
    // answers "no such service" at once.
    for (int i = 0; i < 2; ++i) {
        auto* bus = new QProcess;
        m_helpers.push_back(bus);
        bus->setProcessEnvironment(environment());
        bus->setChildProcessModifier(dieWithParent());
        bus->setStandardErrorFile(
            m_root.filePath(i == 0 ? QStringLiteral("sysbus.log") : QStringLiteral("dbus.log")));
        QStringList args{QStringLiteral("--session"), QStringLiteral("--nofork"),
                         QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")};
        if (i == 0)
            args << QStringLiteral("--address=unix:path=%1")
                        .arg(m_root.filePath(QStringLiteral("sysbus")));
        bus->start(QStringLiteral("dbus-daemon"), args);
        QByteArray address;
        const QDeadlineTimer deadline(30000);
        while (!address.contains('\n') && !deadline.hasExpired()) {
            if (!bus->waitForReadyRead(500) && bus->state() != QProcess::Running)
                break;
            address += bus->readAllStandardOutput();
        }
        if (!address.contains('\n'))
            return fail(QStringLiteral("dbus-daemon did not report its address"));
        (i == 0 ? m_systemBus : m_sessionBus) = QString::fromUtf8(address.trimmed());
    }
    static int connections = 0;
    m_busName = QStringLiteral("wayland-desktop-%1").arg(++connections);
    if (!QDBusConnection::connectToBus(m_sessionBus, m_busName).isConnected())
        return fail(QStringLiteral("cannot connect to the session bus"));
    return true;
}

QVariant WaylandDesktop::call(const QString& service, const QString& path, const QString& interface,
                              const QString& method, const QVariantList& args)
{
    QDBusConnection bus(m_busName);
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(args);
    const QDBusMessage reply = bus.call(message, QDBus::Block, 30000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return {};
    return reply.arguments().isEmpty() ? QVariant(true) : reply.arguments().first();
}

bool WaylandDesktop::trayHostRegistered()
{
    const QVariant v = call(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
        {QStringLiteral("org.kde.StatusNotifierWatcher"),
         QStringLiteral("IsStatusNotifierHostRegistered")});
    return v.value<QDBusVariant>().variant().toBool();
}

bool WaylandDesktop::startPlasma()
{
    // The installed binary carries file capabilities, which a test run may
    // not use ("Operation not permitted"); a copy carries none.
    const QString kwin = m_root.filePath(QStringLiteral("kwin_wayland"));
    if (!QFile::copy(QStringLiteral("/usr/bin/kwin_wayland"), kwin))
        return fail(
            QStringLiteral("cannot copy /usr/bin/kwin_wayland (is kwin-wayland installed?)"));
    // KWin hands its session (sockets, XWayland) to the program it runs;
    // this one writes them down and stays until KWin ends.
    const QString inside = m_root.filePath(QStringLiteral("inside.sh"));
    {
        QFile script(inside);
        if (!script.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("cannot write %1").arg(inside));
        script.write("#!/bin/sh\necho \"$DISPLAY $WAYLAND_DISPLAY\" > \"$0.session.tmp\"\n"
                     "mv \"$0.session.tmp\" \"$0.session\"\nexec sleep 100000\n");
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("KWIN_SCREENSHOT_NO_PERMISSION_CHECKS"), QStringLiteral("1"));
    env.insert(QStringLiteral("KWIN_WAYLAND_NO_PERMISSION_CHECKS"), QStringLiteral("1"));
    QProcess* compositor = startHelper(
        kwin,
        {QStringLiteral("--virtual"), QStringLiteral("--xwayland"), QStringLiteral("--width"),
         QString::number(kScreen.width()), QStringLiteral("--height"),
         QString::number(kScreen.height()), QStringLiteral("--socket"),
         QStringLiteral("wayland-lumet"), QStringLiteral("--no-lockscreen"), inside},
        QStringLiteral("kwin.log"), env);
    QStringList session;
    if (!DesktopSession::waitUntil(
            [&] {
                QFile f(inside + QStringLiteral(".session"));
                if (compositor->state() == QProcess::NotRunning || !f.open(QIODevice::ReadOnly))
                    return false;
                session = QString::fromUtf8(f.readAll()).split(QLatin1Char(' '));
                return session.size() == 2;
            },
            60000))
        return fail(QStringLiteral("kwin_wayland did not start its session (kwin.log)"));
    m_xDisplay = session[0].trimmed();
    m_waylandDisplay = session[1].trimmed();
    if (!connectX(m_xDisplay, QString()))
        return false;

    startHelper(QStringLiteral("/usr/lib/x86_64-linux-gnu/libexec/kactivitymanagerd"), {},
                QStringLiteral("kactivitymanagerd.log"), environment());
    startHelper(QStringLiteral("kded5"), {}, QStringLiteral("kded5.log"), environment());
    // A real session loads the watcher with kded; without it Plasma's tray
    // takes no status-notifier icons at all.
    if (!DesktopSession::waitUntil(
            [&] {
                return call(QStringLiteral("org.kde.kded5"), QStringLiteral("/kded"),
                            QStringLiteral("org.kde.kded5"), QStringLiteral("loadModule"),
                            {QStringLiteral("statusnotifierwatcher")})
                    .toBool();
            },
            60000))
        return fail(QStringLiteral("kded5 did not load the status-notifier watcher"));
    if (!startInput())
        return false;
    return !m_withShell || startShell();
}

bool WaylandDesktop::startShell()
{
    if (m_kind != Kind::Plasma)
        return false; // GNOME's shell is its compositor
    QProcessEnvironment shellEnv = environment();
    shellEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    startHelper(QStringLiteral("plasmashell"), {QStringLiteral("--no-respawn")},
                QStringLiteral("plasmashell.log"), shellEnv);
    if (!DesktopSession::waitUntil([&] { return trayHostRegistered(); }, 90000))
        return fail(QStringLiteral("plasmashell's tray did not register (plasmashell.log)"));
    // The panel is drawn once two screenshots a moment apart agree on it.
    QImage last;
    const QRect panel(0, kScreen.height() - 48, kScreen.width(), 48);
    if (!DesktopSession::waitUntil(
            [&] {
                const QImage shot = screenshot();
                if (shot.isNull())
                    return false;
                const QImage strip = shot.copy(panel);
                const bool same = strip == last && strip.pixel(5, 5) != strip.pixel(5, 47);
                last = strip;
                return same;
            },
            60000, 500))
        return fail(QStringLiteral("Plasma's panel was not drawn"));
    return true;
}

QVariant WaylandDesktop::overviewProperty()
{
    return call(QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
                QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                {QStringLiteral("org.gnome.Shell"), QStringLiteral("OverviewActive")})
        .value<QDBusVariant>()
        .variant();
}

bool WaylandDesktop::overviewActive()
{
    return m_kind != Kind::Plasma && overviewProperty().toBool();
}

bool WaylandDesktop::startGnome()
{
    QProcessEnvironment env = environment();
    // Before the shell starts: it reads these once. No hot corner (the
    // pointer is moved relative, through the corner), no banners over the
    // top bar, and the tray extension where asked for.
    QStringList settings{QStringLiteral("org.gnome.desktop.interface enable-hot-corners false"),
                         QStringLiteral("org.gnome.desktop.notifications show-banners false")};
    if (m_kind == Kind::GnomeWithTray)
        settings << QStringLiteral(
            "org.gnome.shell enabled-extensions ['ubuntu-appindicators@ubuntu.com']");
    for (const QString& s : settings) {
        const QStringList words = s.split(QLatin1Char(' '));
        QStringList args{QStringLiteral("set"), words[0], words[1],
                         words.mid(2).join(QLatin1Char(' '))};
        if (runTool(QStringLiteral("gsettings"), args) != 0)
            return fail(QStringLiteral("gsettings %1 failed").arg(args.join(QLatin1Char(' '))));
    }
    QProcess* shell =
        startHelper(QStringLiteral("gnome-shell"),
                    {QStringLiteral("--headless"), QStringLiteral("--wayland"),
                     QStringLiteral("--virtual-monitor"),
                     QStringLiteral("%1x%2").arg(kScreen.width()).arg(kScreen.height()),
                     QStringLiteral("--wayland-display"), QStringLiteral("wayland-lumet")},
                    QStringLiteral("gnome-shell.log"), env);
    m_waylandDisplay = QStringLiteral("wayland-lumet");
    // XWayland's display and authority are the shell's choice: read from
    // the command line of its XWayland child.
    QString display;
    QString authority;
    if (!DesktopSession::waitUntil(
            [&] {
                if (shell->state() == QProcess::NotRunning)
                    return false;
                for (pid_t pid :
                     ProcessTree::descendantsOf({static_cast<pid_t>(shell->processId())})) {
                    const QList<QByteArray> args = ProcessTree::commandLine(pid).split('\0');
                    if (args.isEmpty() || !args[0].endsWith("Xwayland"))
                        continue;
                    for (int i = 1; i < args.size(); ++i) {
                        if (args[i].startsWith(':'))
                            display = QString::fromUtf8(args[i]);
                        if (args[i] == "-auth" && i + 1 < args.size())
                            authority = QString::fromUtf8(args[i + 1]);
                    }
                }
                return !display.isEmpty();
            },
            60000))
        return fail(QStringLiteral("gnome-shell started no XWayland (gnome-shell.log)"));
    if (!DesktopSession::waitUntil([&] { return connectX(display, authority); }, 30000))
        return false;
    m_xDisplay = display;
    m_xAuthority = authority;
    if (!startInput())
        return false;
    // The shell starts in the overview.
    if (!DesktopSession::waitUntil(
            [&] {
                const QVariant v = overviewProperty();
                if (!v.isValid())
                    return false;
                if (!v.toBool())
                    return true;
                key(QStringLiteral("Escape"));
                return false;
            },
            60000, 500))
        return fail(QStringLiteral("gnome-shell stayed in the overview"));
    if (m_kind == Kind::GnomeWithTray &&
        !DesktopSession::waitUntil([&] { return trayHostRegistered(); }, 60000))
        return fail(QStringLiteral("the tray extension did not start its watcher"));
    return true;
}

bool WaylandDesktop::connectX(const QString& display, const QString& authority)
{
    if (m_xcb)
        xcb_disconnect(m_xcb);
    m_xcb = nullptr;
    if (!authority.isEmpty())
        qputenv("XAUTHORITY", QFile::encodeName(authority));
    int screen = 0;
    xcb_connection_t* c = xcb_connect(display.toLatin1().constData(), &screen);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        m_error = QStringLiteral("cannot connect to XWayland at %1").arg(display);
        return false;
    }
    m_xcb = c;
    m_rootWindow = xcb_setup_roots_iterator(xcb_get_setup(m_xcb)).data->root;
    return true;
}

bool WaylandDesktop::startInput()
{
    m_input = new QProcess;
    m_helpers.push_back(m_input);
    QProcessEnvironment env = environment();
    m_input->setProcessEnvironment(env);
    m_input->setChildProcessModifier(dieWithParent());
    m_input->setStandardErrorFile(m_root.filePath(QStringLiteral("input.log")));
    if (m_kind == Kind::Plasma)
        m_input->start(QStringLiteral(LUMET_KWIN_FAKE_INPUT), {});
    else
        m_input->start(QStringLiteral("gjs"), {QStringLiteral(LUMET_MUTTER_INPUT_SCRIPT)});
    QByteArray line;
    const QDeadlineTimer deadline(30000);
    while (!line.contains('\n') && !deadline.hasExpired()) {
        if (!m_input->waitForReadyRead(500) && m_input->state() != QProcess::Running)
            break;
        line += m_input->readAllStandardOutput();
    }
    if (line.trimmed() != "ready")
        return fail(QStringLiteral("the input helper did not start (input.log)"));
    if (m_kind != Kind::Plasma) {
        // The first key of a remote-desktop session never reaches X clients.
        send(QStringLiteral("key %1 1").arg(0xffe1));
        send(QStringLiteral("key %1 0").arg(0xffe1));
        // Where the pointer starts is the shell's choice: from the corner on.
        send(QStringLiteral("move -10000 -10000"));
        m_pointer = QPoint(0, 0);
    }
    return true;
}

bool WaylandDesktop::send(const QString& command)
{
    if (!m_input || m_input->state() != QProcess::Running)
        return false;
    m_input->write(command.toUtf8() + '\n');
    QByteArray answer;
    const QDeadlineTimer deadline(10000);
    while (!answer.contains('\n') && !deadline.hasExpired())
        if (!m_input->waitForReadyRead(200) && m_input->state() != QProcess::Running)
            break;
        else
            answer += m_input->readAllStandardOutput();
    return answer.trimmed() == "ok";
}

bool WaylandDesktop::moveMouse(const QPoint& to)
{
    if (m_kind == Kind::Plasma)
        return send(QStringLiteral("move %1 %2").arg(to.x()).arg(to.y()));
    // Mutter takes absolute motion only with a screen-cast stream; relative
    // motion from a known place does the same.
    const QPoint by = to - m_pointer;
    if (!send(QStringLiteral("move %1 %2").arg(by.x()).arg(by.y())))
        return false;
    m_pointer = to;
    return true;
}

bool WaylandDesktop::click(const QPoint& at, Qt::MouseButton button)
{
    const unsigned code = button == Qt::RightButton ? 273 : button == Qt::MiddleButton ? 274 : 272;
    return moveMouse(at) && send(QStringLiteral("button %1 1").arg(code)) &&
           send(QStringLiteral("button %1 0").arg(code));
}

bool WaylandDesktop::key(const QString& name)
{
    // KWin's fake keys reach native surfaces only; XWayland windows get them
    // through XTest, as the X server's own input.
    if (m_kind == Kind::Plasma && name != QLatin1String("Super"))
        return runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), name}) == 0;
    return shellKey(name);
}

bool WaylandDesktop::shellKey(const QString& name)
{
    const KeyCodes* codes = nullptr;
    for (const KeyCodes& k : kKeys)
        if (name == QLatin1String(k.name))
            codes = &k;
    if (!codes)
        return false;
    const unsigned code = m_kind == Kind::Plasma ? codes->evdev : codes->keysym;
    return send(QStringLiteral("key %1 1").arg(code)) && send(QStringLiteral("key %1 0").arg(code));
}

QImage WaylandDesktop::screenshot()
{
    if (m_kind == Kind::Plasma)
        return kwinScreenshot();
    const QString file = m_root.filePath(QStringLiteral("shot.png"));
    QFile::remove(file);
    if (runTool(QStringLiteral("gnome-screenshot"), {QStringLiteral("-f"), file}) != 0)
        return {};
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

QImage WaylandDesktop::kwinScreenshot()
{
    // KWin's newer interface writes the picture into a pipe; the older one
    // leaves files in /tmp and a notification on the screen for each.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return {};
    QVariantMap info;
    {
        // The message holds a copy of the write end: gone before reading, or
        // the read would never see the end.
        QDBusMessage message = QDBusMessage::createMethodCall(
            QStringLiteral("org.kde.KWin"), QStringLiteral("/org/kde/KWin/ScreenShot2"),
            QStringLiteral("org.kde.KWin.ScreenShot2"), QStringLiteral("CaptureWorkspace"));
        message << QVariantMap() << QVariant::fromValue(QDBusUnixFileDescriptor(fds[1]));
        ::close(fds[1]);
        const QDBusMessage reply = QDBusConnection(m_busName).call(message, QDBus::Block, 30000);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            info = qdbus_cast<QVariantMap>(reply.arguments().first());
    }
    QByteArray data;
    char buffer[65536];
    const QDeadlineTimer deadline(30000);
    while (!info.isEmpty() && !deadline.hasExpired()) {
        pollfd in{fds[0], POLLIN, 0};
        if (::poll(&in, 1, 1000) <= 0)
            continue;
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0 && errno != EINTR)
            break;
        if (n > 0)
            data.append(buffer, n);
    }
    ::close(fds[0]);
    const int width = info.value(QStringLiteral("width")).toInt();
    const int height = info.value(QStringLiteral("height")).toInt();
    const int stride = info.value(QStringLiteral("stride")).toInt();
    const auto format = static_cast<QImage::Format>(info.value(QStringLiteral("format")).toInt());
    if (width <= 0 || height <= 0 || data.size() < qsizetype(stride) * height)
        return {};
    return QImage(reinterpret_cast<const uchar*>(data.constData()), width, height, stride, format)
        .convertToFormat(QImage::Format_RGB32);
}

QString WaylandDesktop::saveScreenshot(const QString& name)
{
    const QString path = m_root.filePath(name + QStringLiteral(".png"));
    screenshot().save(path);
    return path;
}

QProcess* WaylandDesktop::startProgram(const QString& program, const QStringList& args,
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

QString WaylandDesktop::programLog(const QProcess* process) const
{
    return loggedOutput(process);
}

void WaylandDesktop::stopProgram(QProcess* process)
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    // The web engine's helpers go with it.
    const std::set<pid_t> tree =
        ProcessTree::descendantsOf({static_cast<pid_t>(process->processId())});
    process->terminate();
    if (!process->waitForFinished(5000)) {
        process->kill();
        process->waitForFinished(3000);
    }
    for (pid_t pid : tree)
        if (pid > 1 && ProcessTree::alive(pid))
            ::kill(pid, SIGKILL);
}

int WaylandDesktop::runTool(const QString& program, const QStringList& args, QByteArray* out,
                            int timeoutMs)
{
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.setChildProcessModifier(dieWithParent());
    tool.start(program, args);
    if (!tool.waitForFinished(timeoutMs)) {
        tool.kill();
        tool.waitForFinished(3000);
        return -1;
    }
    if (out)
        *out = tool.readAllStandardOutput();
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

void WaylandDesktop::stopAll()
{
    for (QProcess* p : m_programs)
        stopProgram(p);
    expectNoUnexpectedWarnings(m_programs, m_allowedWarnings);
    // Everything under the helpers, and whatever left them for this process
    // (bus-activated services, XWayland), found before the first one ends.
    std::set<pid_t> roots;
    for (QProcess* p : m_helpers)
        if (p->state() != QProcess::NotRunning)
            roots.insert(static_cast<pid_t>(p->processId()));
    std::set<pid_t> known;
    for (QProcess* p : m_programs)
        known.insert(static_cast<pid_t>(p->processId()));
    std::set<pid_t> tree = ProcessTree::descendantsOf(roots);
    for (const auto& [pid, parent] : ProcessTree::parents())
        if (parent == ::getpid() && !known.count(pid))
            tree.insert(pid);
    const std::set<pid_t> orphansAndAll = ProcessTree::descendantsOf(tree);
    if (m_xcb) {
        xcb_disconnect(m_xcb);
        m_xcb = nullptr;
    }
    if (!m_busName.isEmpty())
        QDBusConnection::disconnectFromBus(m_busName);
    for (pid_t pid : orphansAndAll)
        if (pid > 1 && pid != ::getpid())
            ::kill(pid, SIGTERM);
    DesktopSession::waitUntil(
        [&] {
            for (pid_t pid : orphansAndAll)
                if (pid > 1 && pid != ::getpid() && ProcessTree::alive(pid))
                    return false;
            return true;
        },
        5000);
    for (pid_t pid : orphansAndAll)
        if (pid > 1 && pid != ::getpid() && ProcessTree::alive(pid))
            ::kill(pid, SIGKILL);
    for (QProcess* p : m_helpers)
        p->waitForFinished(3000);
    // Those that came back to this process are this process's to reap.
    for (pid_t pid : orphansAndAll)
        if (pid > 1)
            ::waitpid(pid, nullptr, WNOHANG);
    qDeleteAll(m_programs);
    qDeleteAll(m_helpers);
    m_programs.clear();
    m_helpers.clear();
    m_input = nullptr;
}

QString WaylandDesktop::readProperty(quint32 window, const char* property,
                                     QList<quint32>* cardinals) const
{
    if (!m_xcb)
        return {};
    Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        m_xcb, xcb_intern_atom(m_xcb, 0, static_cast<uint16_t>(std::strlen(property)), property),
        nullptr));
    if (!atom)
        return {};
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_xcb, xcb_get_property(m_xcb, 0, window, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
        nullptr));
    if (!reply || reply->type == XCB_NONE)
        return {};
    const int len = xcb_get_property_value_length(reply.get());
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
    if (cardinals && reply->format == 32) {
        const auto* values = reinterpret_cast<const quint32*>(data);
        for (int i = 0; i < len / 4; ++i)
            cardinals->append(values[i]);
    }
    return reply->format == 8 ? QString::fromUtf8(data, len) : QString();
}

std::vector<quint32> WaylandDesktop::stacking() const
{
    QList<quint32> ids;
    readProperty(m_rootWindow, "_NET_CLIENT_LIST_STACKING", &ids);
    return {ids.begin(), ids.end()};
}

std::vector<WaylandDesktop::Window> WaylandDesktop::windows() const
{
    std::vector<Window> result;
    if (!m_xcb)
        return result;
    const auto atomName = [this](quint32 a) {
        Reply<xcb_get_atom_name_reply_t> r(
            xcb_get_atom_name_reply(m_xcb, xcb_get_atom_name(m_xcb, a), nullptr));
        return r ? QString::fromLatin1(xcb_get_atom_name_name(r.get()),
                                       xcb_get_atom_name_name_length(r.get()))
                 : QString();
    };
    for (quint32 id : stacking()) {
        Window w;
        w.id = id;
        Reply<xcb_get_window_attributes_reply_t> attr(
            xcb_get_window_attributes_reply(m_xcb, xcb_get_window_attributes(m_xcb, id), nullptr));
        Reply<xcb_get_geometry_reply_t> geo(
            xcb_get_geometry_reply(m_xcb, xcb_get_geometry(m_xcb, id), nullptr));
        Reply<xcb_translate_coordinates_reply_t> pos(xcb_translate_coordinates_reply(
            m_xcb, xcb_translate_coordinates(m_xcb, id, m_rootWindow, 0, 0), nullptr));
        if (!attr || !geo || !pos)
            continue;
        w.viewable = attr->map_state == XCB_MAP_STATE_VIEWABLE;
        w.geometry = QRect(pos->dst_x, pos->dst_y, geo->width, geo->height);
        QList<quint32> values;
        readProperty(id, "_NET_WM_PID", &values);
        w.pid = values.isEmpty() ? 0 : values.first();
        w.name = readProperty(id, "_NET_WM_NAME");
        values.clear();
        readProperty(id, "_NET_WM_STATE", &values);
        for (quint32 a : values)
            w.netWmState.append(atomName(a));
        values.clear();
        readProperty(id, "_NET_WM_WINDOW_TYPE", &values);
        for (quint32 a : values)
            w.windowType.append(atomName(a));
        result.push_back(w);
    }
    return result;
}

std::vector<WaylandDesktop::Window> WaylandDesktop::windowsOf(qint64 pid) const
{
    std::vector<Window> result;
    if (pid <= 0)
        return result;
    for (const Window& w : windows())
        if (w.pid == pid)
            result.push_back(w);
    return result;
}

std::vector<WaylandDesktop::Window> WaylandDesktop::popupsOf(qint64 pid) const
{
    std::vector<Window> result;
    if (!m_xcb || pid <= 0)
        return result;
    // Rootless XWayland: every top-level window is a child of the root.
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(m_xcb, xcb_query_tree(m_xcb, m_rootWindow), nullptr));
    if (!tree)
        return result;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const xcb_window_t id = children[i];
        Reply<xcb_get_window_attributes_reply_t> attr(
            xcb_get_window_attributes_reply(m_xcb, xcb_get_window_attributes(m_xcb, id), nullptr));
        Reply<xcb_get_geometry_reply_t> geo(
            xcb_get_geometry_reply(m_xcb, xcb_get_geometry(m_xcb, id), nullptr));
        if (!attr || !geo || !attr->override_redirect ||
            attr->map_state != XCB_MAP_STATE_VIEWABLE || geo->width < 2 || geo->height < 2)
            continue;
        QList<quint32> values;
        readProperty(id, "_NET_WM_PID", &values);
        if (values.isEmpty() || values.first() != pid)
            continue;
        Window w;
        w.id = id;
        w.viewable = true;
        w.pid = pid;
        w.geometry = QRect(geo->x, geo->y, geo->width, geo->height);
        w.name = readProperty(id, "_NET_WM_NAME");
        result.push_back(w);
    }
    return result;
}
