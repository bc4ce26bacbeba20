// SPDX-License-Identifier: GPL-3.0-or-later
// What the Flash control reads from outside, against any bytes: a page
// report is in range or nothing; a movie's start gives a sane summary or
// nothing, and never reads past what it was given; nor does the search for
// loads into level 0.
#include "LevelZeroLoad.h"
#include "MovieSummary.h"
#include "PageReport.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    // The first byte picks the header's frame count; a frame report has its own.
    const int total = size > 0 ? data[0] + 1 : 1;
    const QString line = QString::fromUtf8(bytes.mid(1));
    if (const auto r = parsePageReport(line, QStringLiteral("tok"), total)) {
        if (r->kind == PageReport::Loaded && r->total != total)
            std::abort();
        if (r->kind == PageReport::Frame &&
            (r->total < 1 || r->total > 65535 || r->frame < 1 || r->frame > r->total))
            std::abort();
    }

    (void)loadsIntoLevel0(bytes);

    if (const auto s = summarizeMovie(bytes)) {
        if (s->frameCount < 1 || s->widthTwips < 1 || s->heightTwips < 1 || s->frameRate < 0 ||
            s->frameRate >= 256 || (s->background && *s->background > 0xffffff))
            std::abort();
    }
    return 0;
}
