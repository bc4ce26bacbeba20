// SPDX-License-Identifier: GPL-3.0-or-later
// Adding a large folder tree to the movie list, against `find | sort` on the
// same tree in the same run.
// Usage: bench_movielist [movies] [rounds] [existing folder to scan instead]
#include "platform/fake/FakeFolderBrowser.h"
#include "platform/fake/FakeShell.h"
#include "platform/x11/ProcMountTable.h"
#include "shared/MovieList.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

// A tree shaped like a movie collection: a few hundred folders up to three
// levels deep, names with shared prefixes, some files that are not movies.
bool makeTree(const QString& root, int movies)
{
    std::mt19937 random(20000);
    auto pick = [&random](int bound) {
        return std::uniform_int_distribution<int>(0, bound - 1)(random);
    };
    static const char* words[] = {"Sunset", "clock",   "Fish",  "aquarium", "snow",
                                  "Rain",   "matrix",  "stars", "Ocean",    "fire",
                                  "tunnel", "Bubbles", "lava",  "Zen"};
    QStringList folders{root};
    for (int i = 0; i < 400; ++i) {
        const QString parent =
            folders.at(pick(static_cast<int>(std::min<qsizetype>(folders.size(), 120))));
        const QString folder =
            parent + QStringLiteral("/%1 %2").arg(QLatin1String(words[pick(14)])).arg(i);
        if (!QDir().mkpath(folder))
            return false;
        folders.append(folder);
    }
    for (int i = 0; i < movies; ++i) {
        const QString folder = folders.at(pick(static_cast<int>(folders.size())));
        const QString name =
            QStringLiteral("%1 %2 %3.swf")
                .arg(QLatin1String(words[pick(14)]), QLatin1String(words[pick(14)]))
                .arg(i);
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        if (i % 10 == 0) {
            QFile other(folder + QStringLiteral("/readme %1.txt").arg(i));
            if (!other.open(QIODevice::WriteOnly))
                return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int movies = argc > 1 ? std::max(1, atoi(argv[1])) : 20000;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;

    QTemporaryDir dir;
    const QString root = argc > 3 ? QString::fromLocal8Bit(argv[3]) : dir.path();
    if (argc <= 3 && (!dir.isValid() || !makeTree(root, movies))) {
        std::fprintf(stderr, "cannot make the test tree\n");
        return 1;
    }

    qint64 ours = -1;
    qsizetype listed = 0;
    for (int round = 0; round < rounds; ++round) {
        FakeFolderBrowser browser;
        FakeShell shell;
        ProcMountTable mounts; // the real one: its reading is part of the cost
        MovieList list(browser, shell, mounts);
        QElapsedTimer timer;
        timer.start();
        list.AddFolderPath(root);
        const qint64 ns = timer.nsecsElapsed();
        ours = ours < 0 ? ns : std::min(ours, ns);
        listed = list.count();
    }

    qint64 baseline = -1;
    for (int round = 0; round < rounds; ++round) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        // The folder is passed as an argument, never spliced into the script.
        process.start(QStringLiteral("sh"),
                      {QStringLiteral("-c"), QStringLiteral("find \"$1\" -name '*.swf' | sort"),
                       QStringLiteral("sh"), root});
        if (!process.waitForFinished(600000) || process.exitCode() != 0) {
            std::fprintf(stderr, "find | sort failed\n");
            return 1;
        }
        const qint64 ns = timer.nsecsElapsed();
        baseline = baseline < 0 ? ns : std::min(baseline, ns);
    }

    std::printf("movies listed:          %lld\n", static_cast<long long>(listed));
    std::printf("AddFolder:              %.1f ms\n", ours / 1e6);
    std::printf("find DIR -name '*.swf' | sort: %.1f ms\n", baseline / 1e6);
    std::printf("ratio:                  %.2f (goal: at most 3)\n",
                static_cast<double>(ours) / static_cast<double>(baseline));
    return argc > 3 || listed == movies ? 0 : 1;
}
