// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcMountTable.h"

#include <QFile>
#include <QSet>

namespace {

// Kernel file systems that show the kernel's own state. Those that can hold
// a user's files (tmpfs, ramfs, fuse, network file systems) are not listed.
const QSet<QByteArray>& pseudoTypes()
{
    static const QSet<QByteArray> types = {
        "autofs",    "binfmt_misc", "bpf",      "cgroup",   "cgroup2",    "configfs",
        "debugfs",   "devpts",      "devtmpfs", "efivarfs", "fusectl",    "hugetlbfs",
        "mqueue",    "nsfs",        "proc",     "pstore",   "rpc_pipefs", "securityfs",
        "selinuxfs", "sysfs",       "tracefs",  "nfsd",
    };
    return types;
}

// Mount points are written with space, tab, newline and backslash as
// three-digit octal escapes.
QByteArray unescapeOctal(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        if (c == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int value = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok && value < 256) {
                out.append(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

} // namespace

ProcMountTable::ProcMountTable(QString mountInfoPath) : m_path(std::move(mountInfoPath)) {}

QStringList ProcMountTable::pseudoFileSystemFolders()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return pseudoFolders(file.readAll());
}

QStringList ProcMountTable::pseudoFolders(const QByteArray& mountInfo)
{
    QStringList folders;
    for (const QByteArray& line : mountInfo.split('\n')) {
        // "id parent major:minor root mount-point options [optional...] - type source super"
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype separator = fields.indexOf("-");
        if (fields.size() < 5 || separator < 5 || separator + 1 >= fields.size())
            continue;
        if (!pseudoTypes().contains(fields.at(separator + 1)))
            continue;
        folders.append(QFile::decodeName(unescapeOctal(fields.at(4))));
    }
    return folders;
}
