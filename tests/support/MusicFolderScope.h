// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/EnvScope.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// The user's music folder (XDG_MUSIC_DIR) set to `folder` for the life of
// the scope, through a user-dirs.dirs file in a configuration folder of its
// own. The folder is made unless `make` is false.
class MusicFolderScope
{
public:
    explicit MusicFolderScope(const QString& folder, bool make = true)
    {
        if (make)
            QDir().mkpath(folder);
        QFile dirs(m_config.filePath(QStringLiteral("user-dirs.dirs")));
        if (dirs.open(QIODevice::WriteOnly))
            dirs.write("XDG_MUSIC_DIR=\"" + QFile::encodeName(folder) + "\"\n");
        m_env = std::make_unique<EnvScope>("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    }

private:
    QTemporaryDir m_config;
    std::unique_ptr<EnvScope> m_env;
};
