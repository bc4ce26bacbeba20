// SPDX-License-Identifier: GPL-3.0-or-later
// lumet and nimbra in a Wayland session: a headless sway with XWayland, the
// character and the saver's cover checked on sway's own screenshot (grim). sway will not run as
// root, so a test run as root runs the session, and lumet in it, as the user "nobody".
#include "support/EventWait.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <iostream>
#include <optional>
#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// A headless sway runs in a temporary folder that serves as its runtime directory and also holds
// the home folder, config, logs, IPC socket and the small files through which commands report
// back. Setup waits first for the socket and then for an XWayland display, because sway can only
// be asked about the display over that socket. The test has sway launch lumet, polls the window
// tree until the stage has the movie's size, and judges the pixels of that rectangle in
// screenshots. Teardown stops lumet through its pid file before ending the processes started
// directly.
const QRgb kBackground = qRgb(0x33, 0x66, 0xaa);
const QColor kBody(0x5c, 0xcf, 0xa8); // default.swf's own colour
const QSize kMovie(160, 180);

class SwaySession : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* tool : {"sway", "swaymsg", "Xwayland", "grim", "setpriv"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(QDir().mkpath(m_root.filePath(QStringLiteral("home"))));
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (!nobody)
                GTEST_SKIP() << "no user to run sway as";
            m_asUser = {QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                        QStringLiteral("--regid=%1").arg(nobody->pw_gid),
                        QStringLiteral("--clear-groups")};
            for (const QString& dir : {m_root.path(), m_root.filePath(QStringLiteral("home"))})
                ASSERT_EQ(
                    ::chown(QFile::encodeName(dir).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        }
        // The session's runtime folder must be private to its user.
        ASSERT_TRUE(QFile::setPermissions(m_root.path(),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QFile config(m_root.filePath(QStringLiteral("config")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        // sway tiles every window; lumet's stage floats only by a rule.
        config.write("xwayland force\n"
                     "output HEADLESS-1 resolution 1024x768 bg #3366aa solid_color\n"
                     "for_window [class=\"Lumet\"] floating enable, border none\n" +
                     extraConfig());
        config.close();

        m_sway = start(QStringLiteral("sway"),
                       {QStringLiteral("-c"), m_root.filePath(QStringLiteral("config"))},
                       QStringLiteral("sway.log"));
        ASSERT_TRUE(waitFor([&] { return !ipcSocket().isEmpty(); }, 30000)) << log("sway.log");
        ASSERT_TRUE(waitFor([&] { return !xDisplay().isEmpty(); }, 30000))
            << "no XWayland: " << log("sway.log");
    }

    // More of sway's configuration, for a test that needs it.
    virtual QByteArray extraConfig() const { return {}; }

    void TearDown() override
    {
        if (HasFailure())
            std::cerr << "lumet's output:\n" << log("lumet.log") << "\n";
        const pid_t nimbra =
            static_cast<pid_t>(readFile(QStringLiteral("nimbra.pid")).trimmed().toLongLong());
        if (nimbra > 1)
            ::kill(nimbra, SIGKILL);
        bool ok = false;
        const pid_t lumet =
            static_cast<pid_t>(readFile(QStringLiteral("lumet.pid")).trimmed().toLongLong(&ok));
        // Never 0 or -1: those would signal whole groups of processes.
        if (ok && lumet > 1) {
            ::kill(lumet, SIGTERM);
            if (!waitFor([&] { return ::kill(lumet, 0) != 0; }, 10000))
                ::kill(lumet, SIGKILL);
        }
        for (QProcess* p : m_processes) {
            p->terminate();
            if (!p->waitForFinished(5000))
                p->kill();
            p->waitForFinished(3000);
            delete p;
        }
    }

    // The complete environment, since env -i drops everything inherited. No DISPLAY or
    // WAYLAND_DISPLAY is listed, so a program cannot open its window on the desktop the tests are
    // run from.
    QStringList environment() const
    {
        const QString home = m_root.filePath(QStringLiteral("home"));
        return {QStringLiteral("PATH=") + qEnvironmentVariable("PATH"),
                QStringLiteral("HOME=") + home,
                QStringLiteral("XDG_CONFIG_HOME=") + home + QStringLiteral("/.config"),
                QStringLiteral("XDG_DATA_HOME=") + home + QStringLiteral("/.local/share"),
                QStringLiteral("XDG_CACHE_HOME=") + home + QStringLiteral("/.cache"),
                QStringLiteral("XDG_RUNTIME_DIR=") + m_root.path(),
                QStringLiteral("WLR_BACKENDS=headless"), QStringLiteral("WLR_RENDERER=pixman"),
                QStringLiteral("WLR_LIBINPUT_NO_DEVICES=1"),
                QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu"),
                // No session bus: nothing may start one (dbus-launch) that
                // outlives the test.
                QStringLiteral("DBUS_SESSION_BUS_ADDRESS=disabled:")};
    }

    // `program` as the session's user, in the session's environment only.
    QProcess* start(const QString& program, const QStringList& args, const QString& logName)
    {
        auto* p = new QProcess;
        p->setProgram(QStringLiteral("setpriv"));
        // As root this gives: setpriv --reuid=N --regid=N --clear-groups env -i PATH=... sway -c
        // config. Otherwise m_asUser is empty and setpriv just runs env.
        p->setArguments(m_asUser + QStringList{QStringLiteral("env"), QStringLiteral("-i")} +
                        environment() + QStringList{program} + args);
        p->setStandardOutputFile(m_root.filePath(logName));
        // Append mode, so that opening the log a second time does not empty it.
        p->setStandardErrorFile(m_root.filePath(logName), QIODevice::Append);
        // A session of its own: sway signals its whole process group as it
        // ends, which would otherwise take the test runner with it.
        p->setChildProcessModifier([] {
            ::setsid();
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        });
        p->start();
        // The list owns the process and TearDown deletes it; callers must not.
        m_processes.push_back(p);
        return p;
    }

    // A tool of the session run to its end; its standard output.
    QByteArray run(const QString& program, const QStringList& args)
    {
        // No exit status is passed on: a tool that fails or times out gives whatever it had
        // printed, often nothing, and callers treat that as "not there yet".
        QProcess p;
        QStringList env = environment();
        env.append(QStringLiteral("SWAYSOCK=") + ipcSocket());
        env.append(QStringLiteral("WAYLAND_DISPLAY=wayland-1"));
        p.start(QStringLiteral("setpriv"),
                m_asUser + QStringList{QStringLiteral("env"), QStringLiteral("-i")} + env +
                    QStringList{program} + args);
        if (!p.waitForFinished(30000))
            p.kill();
        return p.readAllStandardOutput();
    }

    // Runs `command` through sway, with the session's environment as sway
    // hands it to its children (WAYLAND_DISPLAY, DISPLAY).
    void swayExec(const QString& command)
    {
        // swaymsg returns once sway has launched the command, not when the command ends, so
        // callers wait for its effects.
        run(QStringLiteral("swaymsg"), {QStringLiteral("exec"), command});
    }

    QString ipcSocket() const
    {
        // Sockets are not regular files; without QDir::System the listing would leave them out.
        const QStringList sockets =
            QDir(m_root.path()).entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
        return sockets.isEmpty() ? QString() : m_root.filePath(sockets.front());
    }

    // XWayland's display once sway has it ready, as sway's children see it.
    QByteArray xDisplay()
    {
        swayExec(QStringLiteral("sh -c 'echo $DISPLAY > %1'")
                     .arg(m_root.filePath(QStringLiteral("display"))));
        waitFor([&] { return QFile::exists(m_root.filePath(QStringLiteral("display"))); }, 2000);
        return readFile(QStringLiteral("display")).trimmed();
    }

    // The floating or tiled window of class `wmClass`: its place and shell.
    std::optional<std::pair<QRect, QString>> window(const QString& wmClass)
    {
        // Output that is not JSON gives an empty object, so the walk finds nothing and the result
        // is nullopt.
        const QJsonDocument tree = QJsonDocument::fromJson(
            run(QStringLiteral("swaymsg"), {QStringLiteral("-t"), QStringLiteral("get_tree")}));
        std::optional<std::pair<QRect, QString>> found;
        std::function<void(const QJsonObject&)> walk = [&](const QJsonObject& node) {
            const QJsonObject props = node.value(QStringLiteral("window_properties")).toObject();
            // X11 windows carry a class, native Wayland ones an app_id. Accepting both lets the
            // test find lumet either way and then check by the shell which it was.
            if (props.value(QStringLiteral("class")).toString() == wmClass ||
                node.value(QStringLiteral("app_id"))
                        .toString()
                        .compare(wmClass, Qt::CaseInsensitive) == 0) {
                const QJsonObject r = node.value(QStringLiteral("rect")).toObject();
                found = std::make_pair(QRect(r.value(QStringLiteral("x")).toInt(),
                                             r.value(QStringLiteral("y")).toInt(),
                                             r.value(QStringLiteral("width")).toInt(),
                                             r.value(QStringLiteral("height")).toInt()),
                                       node.value(QStringLiteral("shell")).toString());
            }
            // sway keeps floating windows in an array apart from the tiled ones, and the config
            // makes the stage float.
            for (const char* children : {"nodes", "floating_nodes"})
                for (const QJsonValue& child : node.value(QLatin1String(children)).toArray())
                    walk(child.toObject());
        };
        walk(tree.object());
        return found;
    }

    QImage screenshot()
    {
        const QString file = m_root.filePath(QStringLiteral("shot.png"));
        // With the old picture gone, a failed grim yields a null image instead of a stale one.
        QFile::remove(file);
        run(QStringLiteral("grim"), {file});
        return QImage(file);
    }

    QByteArray readFile(const QString& name) const
    {
        QFile file(m_root.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    std::string log(const QString& name) const { return readFile(name).toStdString(); }

    QTemporaryDir m_root;
    // Empty unless the test runs as root.
    QStringList m_asUser;
    QProcess* m_sway = nullptr;
    std::vector<QProcess*> m_processes;
};

TEST_F(SwaySession, characterIsDrawnTranslucentOverTheSessionsBackground)
{
    // Started as the session starts programs: WAYLAND_DISPLAY set, no Qt
    // platform asked for.
    swayExec(QStringLiteral("sh -c 'echo $$ > %1; exec %2 > %3 2>&1'")
                 .arg(m_root.filePath(QStringLiteral("lumet.pid")),
                      QStringLiteral(LUMET_APP_DIR "/lumet"),
                      m_root.filePath(QStringLiteral("lumet.log"))));
    std::optional<std::pair<QRect, QString>> stage;
    ASSERT_TRUE(waitFor(
        [&] {
            stage = window(QStringLiteral("Lumet"));
            return stage && stage->first.size() == kMovie;
        },
        60000))
        << (stage ? stage->second.toStdString() : std::string("no window"));
    // An X11 window, through XWayland.
    EXPECT_EQ(stage->second, QStringLiteral("xwayland"));

    const QRect area = stage->first;
    QImage shot;
    const auto bodyPixels = [&] {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                count += std::abs(c.red() - kBody.red()) < 16 &&
                         std::abs(c.green() - kBody.green()) < 16 &&
                         std::abs(c.blue() - kBody.blue()) < 16;
            }
        return count;
    };
    // Around the character, sway's own background; no black, no white box.
    const auto backgroundAround = [&] {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x : {area.left(), area.left() + 5, area.right() - 5, area.right()})
                if (shot.pixel(x, y) != kBackground)
                    return false;
        return true;
    };
    EXPECT_TRUE(waitFor(
        [&] {
            // This session has no tray: lumet says so in a message box,
            // closed here as its OK would.
            run(QStringLiteral("swaymsg"),
                {QStringLiteral("[class=\"Lumet\" window_type=\"dialog\"] kill")});
            shot = screenshot();
            return !shot.isNull() && bodyPixels() > 1500 && backgroundAround();
        },
        90000))
        << "body pixels " << (shot.isNull() ? -1 : bodyPixels());
}

// nimbra's full-screen player in the same session, with sway's bar at the
// top: its cover lies over the bar, its prompt takes the keys (the compositor
// gives unmanaged X11 windows no focus of their own) and the right password
// ends it.
class SwaySaverSession : public SwaySession
{
protected:
    QByteArray extraConfig() const override { return "bar {\n  position top\n}\n"; }

    bool xdotool(const QStringList& args)
    {
        run(QStringLiteral("env"),
            QStringList{QStringLiteral("DISPLAY=") + QString::fromUtf8(m_display),
                        QStringLiteral("xdotool")} +
                args);
        return true;
    }
    bool running() const { return m_pid > 1 && ::kill(m_pid, 0) == 0; }

    QByteArray m_display;
    pid_t m_pid = 0;
};

TEST_F(SwaySaverSession, theCoverLiesOverTheBarAndTheRightPasswordEndsIt)
{
    m_display = xDisplay();
    const QString home = m_root.filePath(QStringLiteral("home"));
    const QString movie = m_root.filePath(QStringLiteral("A.swf"));
    for (const QString& dir : {home + "/.config/Orvane", home + "/.local/share/Lumet"})
        ASSERT_TRUE(QDir().mkpath(dir));
    const auto write = [](const QString& path, const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write(movie, {});
    write(home + "/.local/share/Lumet/ScreenSaver.lit", movie.toUtf8() + "\r\n");
    write(home + "/.config/Orvane/registry.reg",
          "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Lumet]\r\n"
          "\"ApplicationDir\"=\"" LUMET_APP_DIR "/\"\r\n\"ScreenSaverFile\"=\"" +
              movie.toUtf8() + "\"\r\n\"ScreenPassword\"=\"pw\"\r\n\r\n");
    // The files are the test's: they are handed to the session's user.
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() == 0 && nobody) {
        for (const QString& path :
             {home + "/.config", home + "/.config/Orvane", home + "/.config/Orvane/registry.reg",
              home + "/.local", home + "/.local/share", home + "/.local/share/Lumet",
              home + "/.local/share/Lumet/ScreenSaver.lit", movie})
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid),
                      0);
    }

    // The bar is there before.
    QImage shot;
    ASSERT_TRUE(waitFor(
        [&] {
            shot = screenshot();
            return !shot.isNull() && shot.pixel(512, 8) != kBackground;
        },
        30000));
    // From a script: sway's exec would take the shell's $ for its own.
    const QString script = m_root.filePath(QStringLiteral("nimbra.sh"));
    write(script, QStringLiteral("#!/bin/sh\necho $$ > %1\nexec %2 /s > %3 2>&1\n")
                      .arg(m_root.filePath(QStringLiteral("nimbra.pid")),
                           QStringLiteral(LUMET_APP_DIR "/nimbra"),
                           m_root.filePath(QStringLiteral("nimbra.log")))
                      .toUtf8());
    ASSERT_TRUE(QFile::setPermissions(script, QFile::ReadOwner | QFile::ExeOwner |
                                                  QFile::ReadOther | QFile::ExeOther));
    swayExec(script);
    ASSERT_TRUE(waitFor(
        [&] {
            m_pid =
                static_cast<pid_t>(readFile(QStringLiteral("nimbra.pid")).trimmed().toLongLong());
            return m_pid > 1;
        },
        10000))
        << log("nimbra.log");
    const auto allBlack = [&] {
        for (int y = 0; y < shot.height(); y += 4)
            for (int x = 0; x < shot.width(); x += 4)
                if (qGray(shot.pixel(x, y)) > 24)
                    return false;
        return true;
    };
    ASSERT_TRUE(waitFor(
        [&] {
            shot = screenshot();
            return !shot.isNull() && allBlack();
        },
        60000))
        << log("nimbra.log");

    // Keys until the prompt (light, at the centre) shows, then the password.
    ASSERT_TRUE(waitFor(
        [&] {
            xdotool({QStringLiteral("key"), QStringLiteral("a")});
            shot = screenshot();
            return !shot.isNull() && qGray(shot.pixel(512, 440)) > 150;
        },
        90000))
        << log("nimbra.log");
    EXPECT_TRUE(running());
    xdotool({QStringLiteral("key"), QStringLiteral("End"), QStringLiteral("BackSpace"),
             QStringLiteral("BackSpace"), QStringLiteral("BackSpace"), QStringLiteral("BackSpace"),
             QStringLiteral("p"), QStringLiteral("w"), QStringLiteral("Return")});
    EXPECT_TRUE(waitFor([&] { return !running(); }, 15000)) << log("nimbra.log");
}

} // namespace
