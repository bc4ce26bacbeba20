// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Opaque handle of a loaded library; nullptr is the empty handle.
using LibraryHandle = void*;

// Loading shared libraries by file name and finding their entry points.
class ILibraryLoader
{
public:
    ILibraryLoader() = default;
    virtual ~ILibraryLoader() = default;
    ILibraryLoader(const ILibraryLoader&) = delete;
    ILibraryLoader& operator=(const ILibraryLoader&) = delete;

    // Loads `fileName` (e.g. "libSound.so"), the program folder searched first,
    // then the standard library search path. Returns nullptr when it cannot be
    // loaded from either.
    virtual LibraryHandle load(const QString& fileName) = 0;
    // The address of the exported symbol `name`; nullptr when the library has
    // no such symbol or `library` is nullptr.
    virtual void* resolve(LibraryHandle library, const char* name) = 0;
    // Releases a handle returned by load(); nullptr is accepted and ignored.
    virtual void unload(LibraryHandle library) = 0;
};
