// SPDX-License-Identifier: GPL-3.0-or-later
// swfmake [--compress | --no-compress] DESCRIPTION OUTPUT.swf
// Writes the movie a description file describes (see MovieDescription.h).
#include "MovieDescription.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>

namespace {

// Exit status 2 covers bad arguments and files that cannot be opened or written; 1 is kept for a
// failure while parsing or building the movie.
int usage()
{
    std::fputs("usage: swfmake [--compress | --no-compress] DESCRIPTION OUTPUT.swf\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // Stays empty unless an option is given, so the description's own setting stands; with
    // repeated options the last one wins.
    std::optional<bool> compress;
    // Options count only before the first path, so "in.txt out.swf --compress" leaves three
    // arguments and ends in usage().
    while (!args.isEmpty() && args.front().startsWith(QLatin1String("--"))) {
        const QString opt = args.takeFirst();
        if (opt == QLatin1String("--compress"))
            compress = true;
        else if (opt == QLatin1String("--no-compress"))
            compress = false;
        else
            return usage();
    }
    if (args.size() != 2)
        return usage();

    QFile in(args[0]);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "swfmake: cannot open %s: %s\n", qPrintable(args[0]),
                     qPrintable(in.errorString()));
        return 2;
    }
    QByteArray swf;
    try {
        swfmake::Movie movie = swfmake::parseMovieDescription(QString::fromUtf8(in.readAll()));
        // Tests whether an option was given, not its value: --no-compress holds false and still
        // overrides the description.
        if (compress)
            movie.compress = *compress;
        swf = swfmake::writeMovie(movie);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "swfmake: %s: %s\n", qPrintable(args[0]), e.what());
        return 1;
    }

    // A half-written movie must never replace a good one.
    QSaveFile out(args[1]);
    // The order matters: commit() replaces the target only after every byte was accepted, and a
    // short write skips it, leaving the old file in place.
    if (!out.open(QIODevice::WriteOnly) || out.write(swf) != swf.size() || !out.commit()) {
        std::fprintf(stderr, "swfmake: cannot write %s: %s\n", qPrintable(args[1]),
                     qPrintable(out.errorString()));
        return 2;
    }
    return 0;
}
