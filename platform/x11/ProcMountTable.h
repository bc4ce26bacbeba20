// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/MountTable.h"

#include <QByteArray>

// The kernel's mount table of this process, /proc/self/mountinfo.
class ProcMountTable final : public IMountTable
{
public:
    // `mountInfoPath`: where the table is read from.
    explicit ProcMountTable(QString mountInfoPath = QStringLiteral("/proc/self/mountinfo"));

    QStringList pseudoFileSystemFolders() override;

    // The pseudo file system mount points listed in `mountInfo`, a text in
    // the form of /proc/<pid>/mountinfo.
    static QStringList pseudoFolders(const QByteArray& mountInfo);

private:
    QString m_path;
};
