// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Autostart.h"

// A Desktop Entry in the XDG autostart folder. An entry that the desktop
// disabled ("Hidden=true", "X-GNOME-Autostart-enabled=false") starts nothing
// and counts as absent; install() replaces it with an enabled one.
class XdgAutostart final : public IAutostart
{
public:
    explicit XdgAutostart(const QString& entryPath);

    // ${XDG_CONFIG_HOME:-$HOME/.config}/autostart/lumet.desktop
    static QString defaultPath();

    // The Exec= value that runs `program` with no arguments: quoted as an
    // Exec argument, then escaped as a Desktop Entry string.
    static QString execValue(const QString& program);
    // The first argument of an Exec= value, undoing both escapes; nullopt
    // when the value cannot be split (an unterminated quote).
    static std::optional<QString> programOfExec(const QString& exec);

    bool exists() override;
    std::optional<QString> program() override;
    bool install(const QString& programPath) override;
    bool remove() override;

private:
    struct Entry
    {
        QString program;
        bool enabled = true;
    };
    // nullopt when there is no entry or it cannot be read.
    std::optional<Entry> readEntry() const;

    QString m_path;
};
