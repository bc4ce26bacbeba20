// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessTree.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

namespace ProcessTree {

std::map<pid_t, pid_t> parents()
{
    std::map<pid_t, pid_t> result;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const pid_t pid = entry.toInt(&ok);
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) state ppid ...": comm may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        const int close = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() > 1)
            result[pid] = fields[1].toInt();
    }
    return result;
}

std::set<pid_t> descendantsOf(const std::set<pid_t>& roots)
{
    const std::map<pid_t, pid_t> all = parents();
    std::set<pid_t> found = roots;
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, parent] : all)
            if (found.count(parent) && !found.count(pid)) {
                found.insert(pid);
                grew = true;
            }
    }
    return found;
}

QByteArray commandLine(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool alive(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    return close > 0 && line.size() > close + 2 && line.at(close + 2) != 'Z';
}

} // namespace ProcessTree
