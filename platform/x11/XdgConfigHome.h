// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QString>

// The user's configuration folder: $XDG_CONFIG_HOME, or $HOME/.config when
// that is unset or relative (a relative value is invalid and is ignored).
inline QString xdgConfigHome()
{
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        return qEnvironmentVariable("HOME") + QStringLiteral("/.config");
    return config;
}
