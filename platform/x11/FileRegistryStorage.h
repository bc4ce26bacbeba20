// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/RegistryStorage.h"

#include <QString>

// The settings file on disk. Writers take an exclusive flock on "<file>.lock"
// and replace the file by renaming a synced temporary file over it, so
// readers need no lock and a writer that dies leaves the old file intact.
class FileRegistryStorage final : public IRegistryStorage
{
public:
    explicit FileRegistryStorage(const QString& filePath);

    // ${XDG_CONFIG_HOME:-$HOME/.config}/Orvane/registry.reg
    static QString defaultPath();

    const QString& filePath() const { return m_path; }

    std::optional<QByteArray> read() override;
    bool modify(const Edit& edit) override;
    QByteArray newestKeptCopy() override;

private:
    QString m_path;
};
