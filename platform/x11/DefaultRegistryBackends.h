// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shared/Registry.h"

#include <memory>

class FileRegistryStorage;
class XdgAutostart;
class X11DesktopAppearance;

// The settings store's backends for this user's session: the registry file,
// the autostart entry and the desktop's wallpaper. Create one in main() and
// hand backends() to every TRegistry; it must outlive them.
class DefaultRegistryBackends
{
public:
    DefaultRegistryBackends();
    ~DefaultRegistryBackends();
    DefaultRegistryBackends(const DefaultRegistryBackends&) = delete;
    DefaultRegistryBackends& operator=(const DefaultRegistryBackends&) = delete;

    const RegistryBackends& backends() const { return m_backends; }

private:
    std::unique_ptr<FileRegistryStorage> m_storage;
    std::unique_ptr<XdgAutostart> m_autostart;
    std::unique_ptr<X11DesktopAppearance> m_desktop;
    RegistryBackends m_backends;
};
