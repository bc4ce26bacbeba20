// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the preview as "nimbra /p <host>" does, with its first argument as
// the host, and says how it ended.
#include "nimbra/Modes.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int code = RunPreviewMode(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    std::printf("ended %d\n", code);
    return code;
}
