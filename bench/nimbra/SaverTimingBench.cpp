// SPDX-License-Identifier: GPL-3.0-or-later
// How soon the full-screen player covers the screen after its start (goal:
// 200 ms), and how soon after an accepted key its window is gone and its
// process has ended (goal: 200 ms), while a shipped movie plays. Runs the
// real nimbra on a private Xvfb with openbox; the key is sent with XTest from
// here, so the figure holds no tool's start-up.
//
// A loaded machine stretches every start, so each run of nimbra follows a
// run of the least Qt Widgets program that covers the screen
// (cover_bench_helper) on the same desktop: their ratio says what nimbra
// adds, whatever the load. "Mapped" is the full-screen window viewable,
// "black" the screen under it read back black (it was white before).
// After the key, the web engine's processes are timed too: they end by
// themselves once nimbra has. Prints every run, the median and the spread
// (lowest to highest).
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

const QRect kScreen(0, 0, 1024, 768);

bool mapped(const DesktopSession& desktop, const QProcess* p)
{
    for (const DesktopSession::Window& w : desktop.windowsOf(p->processId()))
        if (w.viewable && w.geometry == kScreen)
            return true;
    return false;
}

// A few small patches spread over the screen, all black.
bool black(const DesktopSession& desktop)
{
    for (const QPoint at : {QPoint(8, 8), QPoint(508, 380), QPoint(1008, 752)}) {
        const QImage patch = desktop.grab(QRect(at, QSize(8, 8)));
        if (patch.isNull())
            return false;
        for (int y = 0; y < patch.height(); ++y)
            for (int x = 0; x < patch.width(); ++x)
                if ((patch.pixel(x, y) & 0xffffff) != 0)
                    return false;
    }
    return true;
}

void pressKey(Display* display, KeySym keysym)
{
    const KeyCode code = XKeysymToKeycode(display, keysym);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
}

// The process and all its descendants, from /proc.
QList<qint64> familyOf(qint64 pid)
{
    QList<qint64> family{pid};
    for (int i = 0; i < family.size(); ++i) {
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(family[i]));
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile children(tasks.filePath(task + QStringLiteral("/children")));
            if (children.open(QIODevice::ReadOnly))
                for (const QByteArray& child : children.readAll().split(' '))
                    if (const qint64 c = child.trimmed().toLongLong(); c > 0)
                        family.append(c);
        }
    }
    return family;
}

// Gone, or a zombie waiting for whoever reaps it.
bool ended(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

double median(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? 0 : ms[ms.size() / 2];
}

void report(const char* what, std::vector<double> ms, const char* goal = nullptr)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-34s", what);
    for (double v : ms)
        std::printf(" %.0f", v);
    if (ms.empty()) {
        std::printf(" no run\n");
        return;
    }
    std::printf("  -> median %.0f ms, spread %.0f-%.0f ms%s%s\n", median(ms), ms.front(), ms.back(),
                goal ? " " : "", goal ? goal : "");
}

struct Start
{
    double mapped = 0;
    double black = 0;
};

// Starts `program` and waits until its full-screen window is mapped and the
// screen is black.
QProcess* startCover(DesktopSession& desktop, const QString& program, const QStringList& args,
                     Start* start)
{
    QElapsedTimer clock;
    clock.start();
    QProcess* p = desktop.startProgram(program, args);
    if (!p)
        return nullptr;
    if (!DesktopSession::waitUntil([&] { return mapped(desktop, p); }, 20000, 1)) {
        for (const DesktopSession::Window& w : desktop.windowsOf(p->processId()))
            std::fprintf(stderr, "window %x viewable %d at %d,%d %dx%d\n", w.id, w.viewable,
                         w.geometry.x(), w.geometry.y(), w.geometry.width(), w.geometry.height());
        std::fprintf(stderr, "no cover: %s\n", qPrintable(desktop.programLog(p)));
        return nullptr;
    }
    start->mapped = double(clock.nsecsElapsed()) / 1e6;
    if (!DesktopSession::waitUntil([&] { return black(desktop); }, 20000, 1)) {
        std::fprintf(stderr, "cover not black (%s): %s\n",
                     qPrintable(desktop.saveScreenshot(QStringLiteral("not-black"))),
                     qPrintable(desktop.programLog(p)));
        return nullptr;
    }
    start->black = double(clock.nsecsElapsed()) / 1e6;
    return p;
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
    // What is under the cover before it is painted.
    if (desktop.runTool(QStringLiteral("xsetroot"),
                        {QStringLiteral("-solid"), QStringLiteral("white")}) != 0) {
        std::fprintf(stderr, "xsetroot failed\n");
        return 1;
    }
    // A shipped movie, full-screen: the end is timed while it plays.
    const QString movie = QStringLiteral(LUMET_APP_DIR "/ScreenSaver/Sunrise.swf");
    if (!QFile::exists(movie)) {
        std::fprintf(stderr, "no movie at %s\n", qPrintable(movie));
        return 1;
    }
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

    std::vector<double> plainMapped, plainBlack, nimbraMapped, nimbraBlack, ratios, toEnd,
        toAllEnded;
    for (int i = 0; i < runs; ++i) {
        Start plain;
        QProcess* yardstick = startCover(desktop, QStringLiteral(COVER_BENCH_HELPER), {}, &plain);
        if (!yardstick || !desktop.stopProgram(yardstick))
            return 1;
        DesktopSession::waitUntil([&] { return !black(desktop); }, 10000);

        Start saver;
        QProcess* nimbra = startCover(desktop, QStringLiteral(LUMET_APP_DIR "/nimbra"),
                                      {QStringLiteral("/s")}, &saver);
        if (!nimbra)
            return 1;
        plainMapped.push_back(plain.mapped);
        plainBlack.push_back(plain.black);
        nimbraMapped.push_back(saver.mapped);
        nimbraBlack.push_back(saver.black);
        ratios.push_back(saver.black / plain.black);

        // Past the start-up grace, which starts before the cover is shown,
        // and with the movie on screen.
        QElapsedTimer clock;
        clock.start();
        DesktopSession::waitUntil([&] { return clock.elapsed() > 2500; }, 10000);
        if (!DesktopSession::waitUntil([&] { return !black(desktop); }, 60000, 20))
            std::fprintf(stderr, "run %d: the movie did not show\n", i + 1);
        const QList<qint64> family = familyOf(nimbra->processId()).mid(1);
        clock.restart();
        pressKey(display, XK_a);
        if (!DesktopSession::waitUntil(
                [&] {
                    return nimbra->state() == QProcess::NotRunning || nimbra->waitForFinished(1);
                },
                20000, 1)) {
            std::fprintf(stderr, "did not end: %s\n", qPrintable(desktop.programLog(nimbra)));
            return 1;
        }
        toEnd.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (!DesktopSession::waitUntil(
                [&] { return std::all_of(family.begin(), family.end(), ended); }, 20000, 1))
            std::fprintf(stderr, "run %d: the web engine's processes outlived nimbra\n", i + 1);
        toAllEnded.push_back(double(clock.nsecsElapsed()) / 1e6);
        DesktopSession::waitUntil([&] { return !black(desktop); }, 10000);
    }
    XCloseDisplay(display);
    report("plain Qt window mapped:", plainMapped);
    report("plain Qt window black:", plainBlack);
    report("nimbra cover mapped:", nimbraMapped);
    report("nimbra cover black:", nimbraBlack, "(goal: 200 ms)");
    std::printf("%-34s %.2fx (median of the runs' ratios)\n",
                "nimbra black / plain black:", median(ratios));
    report("accepted key to process ended:", toEnd, "(goal: 200 ms)");
    report("... and its web engine's too:", toAllEnded);
    return 0;
}
