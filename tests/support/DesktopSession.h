// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QList>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

class QProcess;
struct xcb_connection_t;

// A private X11 desktop for one test: its own Xvfb (free display number), an
// EWMH window manager (openbox), a system-tray host (trayer), a private D-Bus
// session bus, and throwaway HOME / XDG folders. Instead of openbox and
// trayer it can run the pieces of a real desktop (Xfce or MATE) that a
// user's session would: their window manager, desktop window and panel. Programs started through it
// see only that desktop and those folders. Everything it started is stopped by
// process id when it is destroyed, and is killed by the kernel should the test
// process die first.
class DesktopSession
{
public:
    enum class Desktop
    {
        Openbox, // openbox, trayer (XEmbed tray)
        Xfce,    // xfsettingsd, xfwm4, xfdesktop, xfce4-panel with only its systray plug-in
        Mate,    // marco, caja as the desktop, mate-panel with its notification area
    };

    struct Options
    {
        QSize screen{1024, 768};
        bool windowManager = true;
        bool tray = true; // Xfce and MATE: their panel
        Desktop desktop = Desktop::Openbox;
        // Xfce and MATE: their window manager's own compositor.
        bool compositing = false;
        // Xfce and MATE: xfdesktop / caja's desktop window from the start
        // (else startDesktopWindow() brings it later).
        bool desktopWindow = true;
    };

    // One top-level or embedded X window, as the desktop sees it.
    struct Window
    {
        quint32 id = 0;
        quint32 parent = 0;
        QRect geometry; // in root coordinates
        bool viewable = false;
        bool overrideRedirect = false;
        qint64 pid = 0;         // _NET_WM_PID, 0 when not set
        QString name;           // _NET_WM_NAME, else WM_NAME
        QString wmClass;        // the class part of WM_CLASS
        QStringList netWmState; // atom names
        QStringList windowType; // atom names
        bool xembed = false;    // has _XEMBED_INFO (tray icons; Qt sets it on all its windows)
    };

    // One line of text read from a screenshot.
    struct TextLine
    {
        QString text;
        QRect box; // in the coordinates of the image that was read
    };

    DesktopSession();
    explicit DesktopSession(const Options& options);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // Starts the desktop and waits until the window manager and the tray are
    // ready. On failure returns false, lastError() says why, and whatever was
    // started is stopped again.
    bool start();
    QString lastError() const { return m_error; }

    QString display() const { return m_display; }
    QString root() const;
    QString home() const;
    QString configHome() const;
    QString dataHome() const;
    QString runtimeDir() const;
    qint64 trayPid() const;
    Desktop desktop() const { return m_options.desktop; }
    QString busAddress() const { return m_busAddress; }

    // Xfce and MATE: starts their desktop window (xfdesktop, caja) and waits
    // until it is shown. Returns false (lastError() says why) when it did not
    // show or is up already.
    bool startDesktopWindow();
    qint64 desktopWindowPid() const;
    // The desktop's own desktop window (xfdesktop's, caja's), if shown.
    std::optional<quint32> desktopWindow() const;
    // The window manager's stacking order of its clients, bottom to top
    // (_NET_CLIENT_LIST_STACKING).
    std::vector<quint32> stacking() const;
    // Viewable panels and docks (trayer, xfce4-panel, mate-panel).
    std::vector<QRect> panels() const;
    // Whether a status-notifier host (a panel's tray) is registered on the
    // session bus.
    bool statusNotifierHostReady();

    // The environment that programs on this desktop get: the private display,
    // folders and bus, and nothing of the user's own desktop.
    QProcessEnvironment environment() const;

    // Starts `program` on this desktop; stdout and stderr go to a log file in
    // root(). `extra` overrides variables of environment(). The session owns
    // the process and stops it at the end unless it has ended by then.
    // nullptr when it could not be started; lastError() says why.
    QProcess* startProgram(const QString& program, const QStringList& args = {},
                           const QProcessEnvironment& extra = {});
    // What the program wrote to stdout and stderr so far.
    QString programLog(const QProcess* process) const;
    // lumet's and nimbra's standard error is checked when the session ends:
    // a line that is not a known harmless warning fails the test. A test
    // allows the warnings it causes on purpose here (a regular expression
    // matched against one line).
    void allowWarnings(const QString& pattern)
    {
        m_allowedWarnings.append(QRegularExpression(pattern));
    }
    // SIGTERM, then SIGKILL after `graceMs`. Returns whether it ended on
    // SIGTERM alone.
    bool stopProgram(QProcess* process, int graceMs = 5000);
    // Runs a short-lived tool (xdotool, xprop, ...) on this desktop and
    // returns its exit code, -1 when it did not finish within `timeoutMs`.
    int runTool(const QString& program, const QStringList& args, QByteArray* out = nullptr,
                int timeoutMs = 30000);

    // Polls `condition` (events are processed in between) until it holds or
    // `timeoutMs` has passed. Returns whether it held.
    static bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 30000,
                          int pollMs = 50);

    // X queries, each a fresh look at the server.
    quint32 rootWindow() const;
    quint32 atom(const QString& name) const;
    quint32 selectionOwner(const QString& selection) const;
    bool rootHasProperty(const QString& property) const;
    std::vector<Window> windows() const; // the whole window tree
    // Windows whose _NET_WM_PID is `pid`; none for a pid of 0 or below.
    std::vector<Window> windowsOf(qint64 pid) const;
    // Tray icons of `pid` that the tray host has embedded and shows.
    std::vector<Window> trayIconsOf(qint64 pid) const;
    // Viewable override-redirect windows of `pid` (popup menus, tool tips),
    // its tray icons left out.
    std::vector<Window> popupsOf(qint64 pid) const;

    // A real screenshot of the root window (or part of it).
    QImage grab(const QRect& area = {}) const;
    // Saves a screenshot next to the logs (for looking at a failure).
    QString saveScreenshot(const QString& name) const;

    // Synthesised input through xdotool.
    bool click(const QPoint& at, int button = 1);
    bool key(const QString& keys);
    bool moveMouse(const QPoint& to);

    // Reads the lines of text in `image` with OCR (tesseract).
    std::vector<TextLine> readText(const QImage& image, int scale = 3);
    // Letters and digits only, lower case: what survives OCR reliably.
    static QString normalised(const QString& text);
    // Letters read wrong, missing or extra between `read` and `want`.
    static int editDistance(const QString& read, const QString& want);
    // Whether some piece of `text` reads as `want` with at most `errors`
    // letters wrong, missing or extra: OCR misreads a letter now and then.
    static bool containsNearly(const QString& text, const QString& want, int errors);

private:
    QProcess* startHelper(const QString& program, const QStringList& args, const QString& log);
    bool startXvfb();
    bool startBus();
    bool startOpenbox();
    bool startXfce();
    bool startMate();
    bool waitForWindowManager(const QString& name);
    bool waitForPanel(const QString& name);
    void stopBusChildren();
    void stopAll();
    bool fail(const QString& message);
    QString readProperty(quint32 window, const QString& property, quint32* type = nullptr,
                         QList<quint32>* cardinals = nullptr) const;

    Options m_options;
    QTemporaryDir m_root;
    QString m_error;
    QString m_display;
    QString m_busAddress;
    xcb_connection_t* m_xcb = nullptr;
    quint32 m_rootWindow = 0;
    std::vector<QProcess*> m_helpers; // Xvfb, bus, openbox, trayer
    QList<QRegularExpression> m_allowedWarnings;
    std::vector<QProcess*> m_programs; // programs under test
    QProcess* m_trayer = nullptr;
    QProcess* m_desktopWindow = nullptr;
    int m_shots = 0;
};
