// SPDX-License-Identifier: GPL-3.0-or-later
#include "DlLibraryLoader.h"

#include <QDir>
#include <QFile>
#include <dlfcn.h>

// Loads libraries by bare file name, first from the program's folder, then by the system's own
// search. The handle from load() goes to resolve() and unload(), which both tolerate null.
DlLibraryLoader::DlLibraryLoader(QString programDir) : m_programDir(std::move(programDir)) {}

LibraryHandle DlLibraryLoader::load(const QString& fileName)
{
    // A name with a slash would make dlopen treat it as a path of its own.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')))
        return nullptr;
    if (!m_programDir.isEmpty()) {
        const QString inProgramDir = QDir(m_programDir).absoluteFilePath(fileName);
        // RTLD_NOW makes an unresolved function fail here instead of at its first call.
        if (void* handle =
                dlopen(QFile::encodeName(inProgramDir).constData(), RTLD_NOW | RTLD_LOCAL))
            return handle;
    }
    // Also reached when the program folder's copy exists but fails to load.
    return dlopen(QFile::encodeName(fileName).constData(), RTLD_NOW | RTLD_LOCAL);
}

void* DlLibraryLoader::resolve(LibraryHandle library, const char* name)
{
    if (library == nullptr || name == nullptr)
        return nullptr;
    return dlsym(library, name);
}

void DlLibraryLoader::unload(LibraryHandle library)
{
    if (library != nullptr)
        dlclose(library);
}
