// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/LibraryLoader.h"

#include <QByteArray>
#include <QMap>
#include <QStringList>
#include <map>
#include <memory>

// Libraries made of function pointers that a test registers. Records every
// call in `log` ("load NAME", "load NAME failed", "resolve NAME.SYMBOL",
// "unload NAME", "unload <empty>") and counts the handles still open.
class FakeLibraryLoader final : public ILibraryLoader
{
public:
    struct Library
    {
        QString name;
        QMap<QByteArray, void*> symbols;
    };

    // Registers (or returns) a loadable library called `fileName`.
    Library& add(const QString& fileName)
    {
        auto& slot = m_libraries[fileName];
        if (!slot) {
            slot = std::make_unique<Library>();
            slot->name = fileName;
        }
        return *slot;
    }
    template <typename Fn> void addSymbol(const QString& fileName, const char* symbol, Fn function)
    {
        add(fileName).symbols.insert(symbol, reinterpret_cast<void*>(function));
    }
    void remove(const QString& fileName) { m_libraries.erase(fileName); }

    LibraryHandle load(const QString& fileName) override
    {
        auto it = m_libraries.find(fileName);
        if (it == m_libraries.end()) {
            log.append(QStringLiteral("load %1 failed").arg(fileName));
            return nullptr;
        }
        log.append(QStringLiteral("load %1").arg(fileName));
        ++openHandles;
        return it->second.get();
    }
    void* resolve(LibraryHandle library, const char* name) override
    {
        if (library == nullptr)
            return nullptr;
        auto* lib = static_cast<Library*>(library);
        log.append(QStringLiteral("resolve %1.%2").arg(lib->name, QLatin1String(name)));
        return lib->symbols.value(name, nullptr);
    }
    void unload(LibraryHandle library) override
    {
        if (library == nullptr) {
            log.append(QStringLiteral("unload <empty>"));
            return;
        }
        log.append(QStringLiteral("unload %1").arg(static_cast<Library*>(library)->name));
        --openHandles;
    }

    QStringList log;
    int openHandles = 0;

private:
    std::map<QString, std::unique_ptr<Library>> m_libraries;
};
