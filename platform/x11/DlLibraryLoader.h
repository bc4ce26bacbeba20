// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/LibraryLoader.h"

// dlopen/dlsym. Libraries are bound at once and kept local, so that two
// plug-ins may export the same names.
class DlLibraryLoader final : public ILibraryLoader
{
public:
    // `programDir` is searched before the standard path; empty: standard path only.
    explicit DlLibraryLoader(QString programDir);

    LibraryHandle load(const QString& fileName) override;
    void* resolve(LibraryHandle library, const char* name) override;
    void unload(LibraryHandle library) override;

private:
    QString m_programDir;
};
