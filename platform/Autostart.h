// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// The desktop's per-user autostart entry that starts lumet with the session.
class IAutostart
{
public:
    IAutostart() = default;
    virtual ~IAutostart() = default;
    IAutostart(const IAutostart&) = delete;
    IAutostart& operator=(const IAutostart&) = delete;

    // Whether the entry exists.
    virtual bool exists() = 0;
    // The program the entry starts; nullopt when there is no entry or it
    // cannot be read. An entry without a program gives the empty text.
    virtual std::optional<QString> program() = 0;
    // Creates or replaces the entry so that it starts `programPath` with no
    // arguments. Returns false when it cannot be written.
    virtual bool install(const QString& programPath) = 0;
    // Deletes the entry. Returns whether an entry was deleted.
    virtual bool remove() = 0;
};
