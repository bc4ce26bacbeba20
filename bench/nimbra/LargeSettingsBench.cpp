// SPDX-License-Identifier: GPL-3.0-or-later
// How much later nimbra's full-screen cover (nimbra /s) and lumet's
// character come when the settings file holds 40,000 values than when it
// holds the few the programs use (goal: at most 250 ms later each). Runs the
// real programs on a private Xvfb with openbox and a tray.
//
// Each round starts every program on both files, the order alternated from
// round to round, so that a machine growing busier favours neither file.
// "Cover" is nimbra's full-screen window viewable; "character" is lumet's
// stage window (on the desktop layer) viewable at the movie's frame size.
// Both come once the settings are read, before the movie's first frame.
// Prints every run, the medians and their difference; exits non-zero when a
// window never came or a goal was missed.
#include "support/DesktopSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const QRect kScreen(0, 0, 1024, 768);
const QSize kCharacter(160, 180); // default.swf's frame
constexpr int kValues = 40000;
constexpr double kGoalMs = 250;

using Shown = std::function<bool(const DesktopSession::Window&)>;

// Starts `program` and waits until one of its windows is `shown`; the time
// it took in ms, or a negative figure when it never came.
double timeToWindow(DesktopSession& desktop, const QString& program, const QStringList& args,
                    const Shown& shown)
{
    QElapsedTimer clock;
    clock.start();
    QProcess* p = desktop.startProgram(program, args);
    if (!p)
        return -1;
    const bool came = DesktopSession::waitUntil(
        [&] {
            const auto windows = desktop.windowsOf(p->processId());
            return std::any_of(windows.begin(), windows.end(), shown);
        },
        30000, 1);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    if (!came)
        std::fprintf(stderr, "%s never showed its window: %s\n", qPrintable(program),
                     qPrintable(desktop.programLog(p)));
    if (!desktop.stopProgram(p)) {
        std::fprintf(stderr, "%s did not end\n", qPrintable(program));
        return -1;
    }
    return came ? ms : -1;
}

// The values both programs read, then `filler` values of no meaning to
// them, about 100 bytes each, in their key and in keys of other programs.
QByteArray settingsFile(const QString& programDir, const QString& movie, const QString& character,
                        int filler)
{
    QByteArray out = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Lumet]\r\n"
                     "\"ApplicationDir\"=\"" +
                     programDir.toUtf8() + "\"\r\n\"ScreenSaverFile\"=\"" + movie.toUtf8() +
                     "\"\r\n\"ShowLumet\"=dword:00000001\r\n\"LumetFile\"=\"" + character.toUtf8() +
                     "\"\r\n";
    const QByteArray text(64, 'x');
    for (int i = 0; i < filler; ++i) {
        // Half in the programs' own key, the rest in keys of 100 values each.
        if (i == filler / 2 || (i > filler / 2 && i % 100 == 0))
            out += "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other\\Key" + QByteArray::number(i / 100) +
                   "]\r\n";
        out += "\"Value" + QByteArray::number(i) + "\"=\"" + text + "\"\r\n";
    }
    return out;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// lumet's program folder of its own, as the desktop tests make it: the
// executable copied (its folder is the program folder), the rest linked.
bool makeProgramFolder(const QString& dest)
{
    const QDir app(QStringLiteral(LUMET_APP_DIR));
    if (!QDir().mkpath(dest))
        return false;
    for (const QFileInfo& entry : app.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString name = entry.fileName();
        if (name == QLatin1String("ScreenSaver.lit"))
            continue;
        const bool copied = name == QLatin1String("lumet") || name == QLatin1String("Tasks.lit");
        const bool ok = copied ? QFile::copy(entry.filePath(), dest + name)
                               : QFile::link(entry.filePath(), dest + name);
        if (!ok)
            return false;
    }
    return true;
}

double median(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? 0 : ms[ms.size() / 2];
}

void report(const char* what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-42s", what);
    for (double v : ms)
        std::printf(" %.0f", v);
    std::printf("  -> median %.0f ms\n", median(ms));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    DesktopSession desktop;
    if (!desktop.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(desktop.lastError()));
        return 1;
    }
    const QString programDir = desktop.root() + QStringLiteral("/app/");
    const QString movie = programDir + QStringLiteral("ScreenSaver/Sunrise.swf");
    const QString character = programDir + QStringLiteral("Lumets/default.swf");
    if (!makeProgramFolder(programDir) || !QFile::exists(movie) || !QFile::exists(character)) {
        std::fprintf(stderr, "no program folder with its movies from %s\n", LUMET_APP_DIR);
        return 1;
    }
    const QString settingsPath = desktop.configHome() + QStringLiteral("/Orvane/registry.reg");
    const QByteArray small = settingsFile(programDir, movie, character, 0);
    const QByteArray large = settingsFile(programDir, movie, character, kValues);
    // An empty list: the stored movie stays the one played.
    if (!writeFile(desktop.dataHome() + QStringLiteral("/Lumet/ScreenSaver.lit"), {}))
        return 1;
    std::printf("settings files: %lld bytes and %lld bytes (%d values more)\n",
                static_cast<long long>(small.size()), static_cast<long long>(large.size()),
                kValues);

    const Shown cover = [](const DesktopSession::Window& w) {
        return w.viewable && w.geometry == kScreen;
    };
    const Shown stage = [](const DesktopSession::Window& w) {
        return w.viewable && w.geometry.size() == kCharacter &&
               w.windowType.contains(QStringLiteral("_NET_WM_WINDOW_TYPE_DESKTOP"));
    };
    struct Program
    {
        const char* name;
        QString path;
        QStringList args;
        Shown shown;
        std::vector<double> small, large;
    };
    Program programs[] = {
        {"nimbra's cover",
         QStringLiteral(LUMET_APP_DIR "/nimbra"),
         {QStringLiteral("/s")},
         cover,
         {},
         {}},
        {"lumet's character", programDir + QStringLiteral("lumet"), {}, stage, {}, {}},
    };

    for (int r = 0; r < rounds; ++r) {
        for (Program& p : programs) {
            const bool smallFirst = r % 2 == 0;
            for (const bool isLarge : {!smallFirst, smallFirst}) {
                // Each start reads the file as written here: lumet writes
                // its own values back at exit.
                if (!writeFile(settingsPath, isLarge ? large : small))
                    return 1;
                const double ms = timeToWindow(desktop, p.path, p.args, p.shown);
                if (ms < 0)
                    return 1;
                (isLarge ? p.large : p.small).push_back(ms);
                std::printf("round %d: %s, %s file: %.0f ms\n", r + 1, p.name,
                            isLarge ? "large" : "small", ms);
                std::fflush(stdout);
            }
        }
    }

    bool met = true;
    for (const Program& p : programs) {
        const QByteArray name(p.name);
        report(name + " with the small file:", p.small);
        report(name + " with 40,000 values:", p.large);
        const double later = median(p.large) - median(p.small);
        const bool ok = later <= kGoalMs;
        std::printf("%-42s %.0f ms (goal: at most %.0f ms)%s\n", (name + " later by:").constData(),
                    later, kGoalMs, ok ? "" : "  MISSED");
        met = met && ok;
    }
    return met ? 0 : 1;
}
