// SPDX-License-Identifier: GPL-3.0-or-later
// What the Flash control reads from outside, against any bytes: a page
// report is in range or nothing; a movie's start gives a sane summary or
// nothing, and never reads past what it was given.
#include "MovieSummary.h"
#include "PageReport.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    // The first byte picks the frame count the report must match.
    const int total = size > 0 ? data[0] + 1 : 1;
    const QString line = QString::fromUtf8(bytes.mid(1));
    if (const auto r = parsePageReport(line, QStringLiteral("tok"), total)) {
        if (r->total != total)
            std::abort();
        if (r->kind == PageReport::Frame && (r->frame < 1 || r->frame > total))
            std::abort();
    }

    if (const auto s = summarizeMovie(bytes)) {
        if (s->frameCount < 1 || s->widthTwips < 1 || s->heightTwips < 1 || s->frameRate < 0 ||
            s->frameRate >= 256 || (s->background && *s->background > 0xffffff))
            std::abort();
    }
    return 0;
}
