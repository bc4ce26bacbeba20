// SPDX-License-Identifier: GPL-3.0-or-later
#include "XdgAutostart.h"

#include "RegularFile.h"
#include "XdgConfigHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Characters that the Desktop Entry Specification reserves in Exec and that
// must be backslash-escaped inside a quoted argument.
bool escapedInQuotes(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
           c == QLatin1Char('\\');
}

QString unescapeString(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 >= value.size()) {
            out.append(c);
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's':
            out.append(QLatin1Char(' '));
            break;
        case 'n':
            out.append(QLatin1Char('\n'));
            break;
        case 't':
            out.append(QLatin1Char('\t'));
            break;
        case 'r':
            out.append(QLatin1Char('\r'));
            break;
        case '\\':
            out.append(QLatin1Char('\\'));
            break;
        default:
            out.append(c);
            out.append(next);
        }
    }
    return out;
}

QString escapeString(const QString& value)
{
    QString out;
    out.reserve(value.size() + 8);
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            out.append(QStringLiteral("\\\\"));
            break;
        case '\n':
            out.append(QStringLiteral("\\n"));
            break;
        case '\t':
            out.append(QStringLiteral("\\t"));
            break;
        case '\r':
            out.append(QStringLiteral("\\r"));
            break;
        default:
            out.append(c);
        }
    }
    return out;
}

} // namespace

XdgAutostart::XdgAutostart(const QString& entryPath) : m_path(entryPath) {}

QString XdgAutostart::defaultPath()
{
    return xdgConfigHome() + QStringLiteral("/autostart/lumet.desktop");
}

QString XdgAutostart::execValue(const QString& program)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : program) {
        if (escapedInQuotes(c))
            quoted.append(QLatin1Char('\\'));
        else if (c == QLatin1Char('%'))
            quoted.append(QLatin1Char('%')); // a literal % is doubled, or it starts a field code
        quoted.append(c);
    }
    quoted.append(QLatin1Char('"'));
    return escapeString(quoted);
}

std::optional<QString> XdgAutostart::programOfExec(const QString& exec)
{
    const QString line = unescapeString(exec);
    qsizetype i = 0;
    while (i < line.size() && line.at(i) == QLatin1Char(' '))
        ++i;
    QString arg;
    bool inQuotes = false;
    for (; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                inQuotes = false;
            } else if (c == QLatin1Char('\\') && i + 1 < line.size() &&
                       escapedInQuotes(line.at(i + 1))) {
                arg.append(line.at(++i));
            } else {
                arg.append(c);
            }
            continue;
        }
        if (c == QLatin1Char('"'))
            inQuotes = true;
        else if (c == QLatin1Char(' ') || c == QLatin1Char('\t'))
            break;
        else
            arg.append(c);
    }
    if (inQuotes)
        return std::nullopt;
    arg.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return arg;
}

std::optional<XdgAutostart::Entry> XdgAutostart::readEntry() const
{
    QFile file;
    if (!openRegularFile(file, m_path))
        return std::nullopt;
    Entry entry;
    bool execSeen = false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    bool inMainGroup = false;
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1);
        while (value.startsWith(QLatin1Char(' ')) || value.startsWith(QLatin1Char('\t')))
            value.remove(0, 1);
        // The first of a key counts, as in every desktop entry reader.
        if (key == QLatin1String("Exec") && !execSeen) {
            execSeen = true;
            entry.program = programOfExec(value).value_or(QString());
        } else if (key == QLatin1String("Hidden") && value.trimmed() == QLatin1String("true")) {
            // The desktop's way of deleting an entry.
            entry.enabled = false;
        } else if (key == QLatin1String("X-GNOME-Autostart-enabled") &&
                   value.trimmed() == QLatin1String("false")) {
            entry.enabled = false;
        }
    }
    return entry;
}

bool XdgAutostart::exists()
{
    const std::optional<Entry> entry = readEntry();
    return entry && entry->enabled;
}

std::optional<QString> XdgAutostart::program()
{
    const std::optional<Entry> entry = readEntry();
    if (!entry || !entry->enabled)
        return std::nullopt;
    return entry->program;
}

bool XdgAutostart::install(const QString& programPath)
{
    if (programPath.contains(QChar(0)))
        return false;
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return false;
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Lumet\n"
                                         "Exec=%1\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(execValue(programPath));
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(entry.toUtf8());
    return file.commit();
}

bool XdgAutostart::remove()
{
    return QFile::remove(m_path);
}
