// SPDX-License-Identifier: GPL-3.0-or-later
#include "TaskLine.h"

#include <QLocale>

// Turns task values into the text of a comma-separated line and back. EscapeTaskText prepares free
// text, JoinTaskFields adds the separators without escaping, and ReadTaskField later finds a field
// and decodes it in one pass. TaskNumber and ReadShortDate then interpret decoded text and report
// failure by an empty optional or an invalid date.
QString ReadTaskField(QStringView line, int field)
{
    QString out;
    if (field < 1 || field > TaskField::Count)
        return out;
    int counter = 1;
    const qsizetype size = line.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('\\')) {
            if (i + 1 >= size)
                break; // a lone "\" at the end takes nothing with it
            // Consumed before the field is checked, so an escaped comma in an earlier field is not
            // counted as a separator.
            const QChar next = line[++i];
            if (counter != field)
                continue;
            switch (next.unicode()) {
            case u',':
                out += QLatin1Char(',');
                break;
            case u'\\':
                out += QLatin1Char('\\');
                break;
            case u'r':
                out += QLatin1Char('\r');
                break;
            case u'n':
                out += QLatin1Char('\n');
                break;
            case u't':
                out += QLatin1Char('\t');
                break;
            default:
                break; // unknown escapes are dropped whole
            }
        } else if (c == QLatin1Char(',')) {
            // The wanted field is complete; the rest of the line is not scanned.
            if (++counter > field)
                break;
        } else if (counter == field) {
            out += c;
        }
    }
    return out;
}

QString EscapeTaskText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u',':
            out += QLatin1String("\\,");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString JoinTaskFields(const QStringList& written)
{
    // Text must be escaped beforehand, since a bare comma would split it.
    return written.join(QLatin1Char(','));
}

std::optional<int> TaskNumber(QStringView text)
{
    bool ok = false;
    // " 7 " gives 7; "", "7a" and numbers too large for int give nullopt.
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

QString ShortDateText(QDate date)
{
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

QDate ReadShortDate(const QString& text)
{
    // With a format like "dd.MM.yy", "05.03.24" is first read as 1924, then moved to 2024.
    const QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    QDate date = QLocale::system().toDate(text, format);
    // Qt reads "yy" as 19yy; a task is never set for last century.
    if (date.isValid() && !format.contains(QLatin1String("yyyy")) && date.year() < 2000)
        date = date.addYears(100);
    return date;
}
