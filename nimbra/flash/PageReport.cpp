// SPDX-License-Identifier: GPL-3.0-or-later
#include "PageReport.h"

#include <QString>

namespace {

// A frame count fits 16 bits; more digits than that is no frame number.
constexpr int kMaxDigits = 5;
constexpr int kMaxFrames = 65535;

// Takes bare digits only, with no sign or space. Five digits give at most 99999, so the sum cannot
// overflow; the caller checks the range.
std::optional<int> number(QStringView text)
{
    if (text.isEmpty() || text.size() > kMaxDigits)
        return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

} // namespace

std::optional<PageReport> parsePageReport(QStringView line, QStringView token, int total)
{
    if (token.isEmpty() || total < 1 || !line.startsWith(token))
        return std::nullopt;
    QStringView rest = line.mid(token.size());
    if (rest == QLatin1String(" loaded"))
        return PageReport{PageReport::Loaded, 0, total, false};
    if (!rest.startsWith(QLatin1String(" frame ")))
        return std::nullopt;
    rest = rest.mid(7);

    const qsizetype comma1 = rest.indexOf(QLatin1Char(','));
    const qsizetype comma2 = comma1 < 0 ? -1 : rest.indexOf(QLatin1Char(','), comma1 + 1);
    if (comma2 < 0)
        return std::nullopt;
    const auto frame = number(rest.left(comma1));
    const auto count = number(rest.mid(comma1 + 1, comma2 - comma1 - 1));
    const QStringView changed = rest.mid(comma2 + 1);
    if (!frame || !count || *count > kMaxFrames || *frame < 1 || *frame > *count)
        return std::nullopt;
    if (changed != QLatin1String("0") && changed != QLatin1String("1"))
        return std::nullopt;
    return PageReport{PageReport::Frame, *frame, *count, changed == QLatin1String("1")};
}
