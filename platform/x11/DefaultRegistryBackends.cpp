// SPDX-License-Identifier: GPL-3.0-or-later
#include "DefaultRegistryBackends.h"

#include "FileRegistryStorage.h"
#include "X11DesktopAppearance.h"
#include "XdgAutostart.h"

// Owns the three backends through the unique_ptr members, while m_backends only borrows their
// addresses.
DefaultRegistryBackends::DefaultRegistryBackends()
    : m_storage(std::make_unique<FileRegistryStorage>(FileRegistryStorage::defaultPath())),
      m_autostart(std::make_unique<XdgAutostart>(XdgAutostart::defaultPath())),
      m_desktop(std::make_unique<X11DesktopAppearance>())
{
    m_backends.storage = m_storage.get();
    m_backends.autostart = m_autostart.get();
    m_backends.desktop = m_desktop.get();
}

// Defaulted here because the header only forward-declares the three types, and unique_ptr cannot
// delete an incomplete type.
DefaultRegistryBackends::~DefaultRegistryBackends() = default;
