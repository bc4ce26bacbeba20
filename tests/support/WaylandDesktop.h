// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QPoint>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QProcess;
struct xcb_connection_t;

// A private Wayland desktop for the tests of one suite, as a user runs it:
// KDE Plasma (kwin_wayland with plasmashell and the status-notifier watcher)
// or GNOME (gnome-shell, bare or with the tray extension), headless, each with
// XWayland, its own session bus and a private bus standing for the system bus,
// and throwaway HOME / XDG folders.
//
// Input goes through the compositor itself (KWin's fake-input protocol,
// Mutter's remote-desktop interface), so it reaches the panel and the shell,
// which X11 tools cannot. Screenshots come from the compositor too.
//
// Everything it started, and everything those started in turn (bus-activated
// services, XWayland, programs that left their parent), is ended by process
// id when it is destroyed.
class WaylandDesktop
{
public:
    enum class Kind
    {
        Plasma,
        Gnome,         // no tray at all
        GnomeWithTray, // the appindicator extension enabled before start
    };

    // One XWayland top-level window, as the compositor sees it.
    struct Window
    {
        quint32 id = 0;
        QRect geometry; // in screen coordinates
        bool viewable = false;
        qint64 pid = 0;
        QString name;
        QStringList netWmState;
        QStringList windowType;
    };

    // Without `withShell` Plasma starts without plasmashell (its desktop and
    // panel), which startShell() brings up later, as at a login where the
    // programs start first.
    explicit WaylandDesktop(Kind kind, bool withShell = true);
    ~WaylandDesktop();
    WaylandDesktop(const WaylandDesktop&) = delete;
    WaylandDesktop& operator=(const WaylandDesktop&) = delete;

    // Starts the desktop and waits until it is ready for a user: the shell
    // drawn (GNOME: out of the overview), the panel and its tray host up
    // (Plasma), the input helper connected. On failure returns false,
    // lastError() says why, and whatever was started is ended again.
    bool start();
    bool startShell();
    QString lastError() const { return m_error; }
    Kind kind() const { return m_kind; }
    static QString kindName(Kind kind);
    QSize screenSize() const { return {1280, 800}; }

    QString root() const { return m_root.path(); }
    QString home() const;
    QString configHome() const;
    QString dataHome() const;
    QString xDisplay() const { return m_xDisplay; }

    // What programs of this desktop get: WAYLAND_DISPLAY, XWayland's DISPLAY
    // (and authority), the buses, the folders, and nothing of the caller's.
    QProcessEnvironment environment() const;

    // Starts `program` in the session; output to a log in root(). nullptr
    // when it did not start (lastError() says why).
    QProcess* startProgram(const QString& program, const QStringList& args = {},
                           const QProcessEnvironment& extra = {});
    QString programLog(const QProcess* process) const;
    // lumet's and nimbra's standard error is checked when the session ends:
    // a line that is not a known harmless warning fails the test. A test
    // allows the warnings it causes on purpose here (a regular expression
    // matched against one line).
    void allowWarnings(const QString& pattern)
    {
        m_allowedWarnings.append(QRegularExpression(pattern));
    }
    // SIGTERM, then SIGKILL; whatever the program started goes with it.
    void stopProgram(QProcess* process);
    // Runs a short-lived tool in the session; its exit code, -1 on time-out.
    int runTool(const QString& program, const QStringList& args, QByteArray* out = nullptr,
                int timeoutMs = 30000);

    // A D-Bus call on the session bus; an invalid QVariant on any error.
    QVariant call(const QString& service, const QString& path, const QString& interface,
                  const QString& method, const QVariantList& args = {});
    // GNOME: whether the shell's overview is open (false elsewhere).
    bool overviewActive();
    // Whether a status-notifier host (a tray for D-Bus icons) is registered.
    bool trayHostRegistered();

    // The whole screen, through the compositor.
    QImage screenshot();
    QString saveScreenshot(const QString& name);

    // Pointer and keys through the compositor. Key names: "Escape",
    // "Return", "Down", "Super", "BackSpace", "a", "p", "w", "x". On Plasma keys for XWayland
    // windows go through XTest (KWin's fake keys reach only native surfaces).
    bool moveMouse(const QPoint& to);
    bool click(const QPoint& at, Qt::MouseButton button = Qt::LeftButton);
    bool key(const QString& name);
    // A key for the compositor's own surfaces (a panel's menu) on Plasma
    // too; the same as key() on GNOME.
    bool shellKey(const QString& name);

    // Polls `condition` (events processed in between) until it holds or
    // `timeoutMs` has passed.
    static bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 30000,
                          int pollMs = 50);

    // XWayland's top-level windows (the compositor's client list), and those
    // of one process.
    std::vector<Window> windows() const;
    std::vector<Window> windowsOf(qint64 pid) const;
    // Viewable override-redirect windows of `pid` (its menus), which the
    // client list leaves out.
    std::vector<Window> popupsOf(qint64 pid) const;
    // The client list in stacking order, bottom first.
    std::vector<quint32> stacking() const;

private:
    QProcess* startHelper(const QString& program, const QStringList& args, const QString& log,
                          const QProcessEnvironment& env);
    bool startBuses();
    bool startPlasma();
    bool startGnome();
    QVariant overviewProperty();
    QImage kwinScreenshot();
    bool connectX(const QString& display, const QString& authority);
    bool startInput();
    bool send(const QString& command);
    bool fail(const QString& message);
    void stopAll();
    QString readProperty(quint32 window, const char* property,
                         QList<quint32>* cardinals = nullptr) const;

    Kind m_kind;
    bool m_withShell = true;
    QTemporaryDir m_root;
    QString m_error;
    QString m_sessionBus;
    QString m_systemBus;
    QString m_busName; // of the test's own connection to the session bus
    QString m_waylandDisplay;
    QString m_xDisplay;
    QString m_xAuthority;
    xcb_connection_t* m_xcb = nullptr;
    quint32 m_rootWindow = 0;
    QProcess* m_input = nullptr;
    QPoint m_pointer;
    std::vector<QProcess*> m_helpers;
    QList<QRegularExpression> m_allowedWarnings;
    std::vector<QProcess*> m_programs;
};
