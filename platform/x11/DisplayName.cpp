// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayName.h"

// Reduces the spellings of an X display to one and builds a folder name from it.
// DisplayFolderName() normalises first, so ":0.1" and "unix:0" both give "display-0".
QString NormalisedDisplay(const QString& display)
{
    // The last colon, since the host may hold colons itself: "::1:10" splits into "::1" and "10".
    const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return display;
    QString host = display.left(colon);
    const QString rest = display.mid(colon + 1);
    const QString number = rest.section(QLatin1Char('.'), 0, 0);
    bool numeric = false;
    number.toUInt(&numeric);
    // toUInt() accepts a leading plus sign, so "+7" has to be turned away separately.
    if (!numeric || number.startsWith(QLatin1Char('+')))
        return display;
    if (host == QLatin1String("unix"))
        host.clear();
    // "07" and "7" name one display.
    return host + QLatin1Char(':') + QString::number(number.toUInt());
}

QString DisplayFolderName(const QString& display)
{
    const QString normalised = NormalisedDisplay(display);
    if (normalised.isEmpty())
        return {};
    QString name = QStringLiteral("display-");
    for (const QChar c : normalised) {
        // The prefix already ends in a dash, so an empty host adds no second one.
        if (c == QLatin1Char(':'))
            name += name.endsWith(QLatin1Char('-')) ? QString() : QStringLiteral("-");
        else if ((c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('.'))
            name += c;
        else
            name += QLatin1Char('_');
    }
    return name;
}
