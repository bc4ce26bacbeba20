// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/RegistryStorage.h"

#include <QString>

// The settings file on disk. Writers take an exclusive flock on "<file>.lock"
// and replace the file by renaming a synced temporary file over it, so
// readers need no lock and a writer that dies leaves the old file intact.
// Only a regular file of at most maxBytes is read; anything else is a file
// that cannot be read, and is never written over.
class FileRegistryStorage final : public IRegistryStorage
{
public:
    explicit FileRegistryStorage(const QString& filePath);

    // ${XDG_CONFIG_HOME:-$HOME/.config}/Orvane/registry.reg
    static QString defaultPath();

    // Far above what the programs ever store (a few hundred bytes), and low
    // enough that reading and parsing it takes a fraction of a second.
    static constexpr qint64 maxBytes = 16 * 1024 * 1024;

    const QString& filePath() const { return m_path; }

    std::optional<QByteArray> read() override;
    QString readError() const override { return m_readError; }
    bool modify(const Edit& edit) override;
    QByteArray newestKeptCopy() override;

private:
    QString m_path;
    QString m_readError;
};
