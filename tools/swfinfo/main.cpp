// SPDX-License-Identifier: GPL-3.0-or-later
// swfinfo FILE: prints what the header reader makes of an SWF file, on one line.
#include "shared/Errors.h"
#include "shared/Swfinf.h"

#include <QCoreApplication>

#include <cstdio>

// Takes one SWF path, passes it to GetSwfInfo and prints the returned fields to standard output as
// one line of NAME=value pairs. A wrong argument count or an Exception goes to standard error and
// ends with exit status 2.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The list counts the program itself, so one FILE gives a size of 2.
    if (args.size() != 2) {
        std::fputs("usage: swfinfo FILE\n", stderr);
        return 2;
    }
    try {
        const TSwfInfo i = GetSwfInfo(args[1]);
        std::printf("Status=%d Version=%d FileLength=%d XMin=%d XMax=%d YMin=%d YMax=%d Width=%d "
                    "Height=%d FrameRate=%d FrameCount=%d\n",
                    i.Status, i.Version, i.FileLength, i.XMin, i.XMax, i.YMin, i.YMax, i.Width,
                    i.Height, i.FrameRate, i.FrameCount);
    } catch (const Exception& e) {
        std::fprintf(stderr, "swfinfo: %s\n", qPrintable(e.message()));
        return 2;
    }
    return 0;
}
