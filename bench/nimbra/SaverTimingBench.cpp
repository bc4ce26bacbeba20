// SPDX-License-Identifier: GPL-3.0-or-later
// How soon the full-screen player covers the screen after its start (goal:
// 200 ms), and how soon after an accepted key its window is gone and its
// process has ended (goal: 200 ms). Runs the real nimbra on a private Xvfb
// with openbox; the key is sent with XTest from here, so the figure holds no
// tool's start-up. Prints every run, the median and the worst.
#include "support/DesktopSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

bool covered(const DesktopSession& desktop, const QProcess* p)
{
    for (const DesktopSession::Window& w : desktop.windowsOf(p->processId()))
        if (w.viewable && w.geometry == QRect(0, 0, 1024, 768))
            return true;
    return false;
}

void pressKey(Display* display, KeySym keysym)
{
    const KeyCode code = XKeysymToKeycode(display, keysym);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
}

void report(const char* what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%s:", what);
    for (double v : ms)
        std::printf(" %.0f", v);
    if (!ms.empty())
        std::printf("  -> median %.0f ms, worst %.0f ms (goal: 200 ms)\n", ms[ms.size() / 2],
                    ms.back());
    else
        std::printf(" no run\n");
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 10;

    DesktopSession::Options options;
    options.tray = false;
    DesktopSession desktop(options);
    if (!desktop.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(desktop.lastError()));
        return 1;
    }
    // A stored movie that is there (any bytes): the player then shows no
    // message before its cover.
    const QString movie = desktop.root() + QStringLiteral("/movie.swf");
    QFile movieFile(movie);
    if (!movieFile.open(QIODevice::WriteOnly))
        return 1;
    movieFile.close();
    QDir().mkpath(desktop.configHome() + QStringLiteral("/Orvane"));
    QFile settings(desktop.configHome() + QStringLiteral("/Orvane/registry.reg"));
    if (!settings.open(QIODevice::WriteOnly))
        return 1;
    settings.write("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Lumet]\r\n"
                   "\"ApplicationDir\"=\"" LUMET_APP_DIR "/\"\r\n"
                   "\"ScreenSaverFile\"=\"" +
                   movie.toUtf8() + "\"\r\n");
    settings.close();
    // An empty list: the stored movie stays the one played.
    QDir().mkpath(desktop.dataHome() + QStringLiteral("/Lumet"));
    QFile list(desktop.dataHome() + QStringLiteral("/Lumet/ScreenSaver.lit"));
    if (!list.open(QIODevice::WriteOnly))
        return 1;
    list.close();

    Display* display = XOpenDisplay(qPrintable(desktop.display()));
    if (!display)
        return 1;

    std::vector<double> toCover;
    std::vector<double> toEnd;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        QProcess* nimbra = desktop.startProgram(QStringLiteral(LUMET_APP_DIR "/nimbra"),
                                                {QStringLiteral("/s")});
        if (!nimbra)
            return 1;
        if (!DesktopSession::waitUntil([&] { return covered(desktop, nimbra); }, 20000, 1)) {
            std::fprintf(stderr, "no cover: %s\n", qPrintable(desktop.programLog(nimbra)));
            return 1;
        }
        toCover.push_back(double(clock.nsecsElapsed()) / 1e6);
        // Past the start-up grace.
        DesktopSession::waitUntil([&] { return clock.elapsed() > 2600; }, 10000);
        clock.restart();
        pressKey(display, XK_a);
        if (!DesktopSession::waitUntil(
                [&] {
                    return nimbra->state() == QProcess::NotRunning || nimbra->waitForFinished(1);
                },
                20000, 1)) {
            std::fprintf(stderr, "did not end\n");
            return 1;
        }
        toEnd.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    XCloseDisplay(display);
    report("start to full-screen cover", toCover);
    report("accepted key to process ended", toEnd);
    return 0;
}
