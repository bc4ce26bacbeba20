// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/x11/FileRegistryStorage.h"
#include "shared/Registry.h"
#include "shared/SettingsKeys.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <optional>

// The settings file as a desktop test prepares it before lumet starts and
// reads it after lumet has ended.
class LumetSettingsFile
{
public:
    explicit LumetSettingsFile(QString path) : m_path(std::move(path)) {}

    // Replaces the file with lumet's key holding ApplicationDir = `programDir`
    // (so no first-start setup runs) and the registry lines `values`.
    void write(const QString& programDir, const QByteArray& values) const
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(m_path).path()));
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Lumet]"
                   "\r\n\"ApplicationDir\"=\"" +
                   programDir.toUtf8() + "\"\r\n" + values + "\r\n");
    }

    // One registry line: a string value, or a DWORD for a number.
    static QByteArray valueLine(const char* name, const QVariant& value)
    {
        const QByteArray data =
            value.typeId() == QMetaType::QString
                ? '"' + value.toString().toUtf8() + '"'
                : "dword:" + QByteArray::number(value.toInt(), 16).rightJustified(8, '0');
        return '"' + QByteArray(name) + "\"=" + data + "\r\n";
    }

    // A fresh read, as the next start would see it; nullopt when absent.
    std::optional<int> storedInteger(const QString& name) const
    {
        return read<int>(name,
                         [](const TRegistry& key, const QString& n) { return key.ReadInteger(n); });
    }
    std::optional<QString> storedString(const QString& name) const
    {
        return read<QString>(
            name, [](const TRegistry& key, const QString& n) { return key.ReadString(n); });
    }

private:
    template <typename T, typename Read>
    std::optional<T> read(const QString& name, Read readValue) const
    {
        FileRegistryStorage storage(m_path);
        TRegistry key(RegistryBackends{&storage, nullptr, nullptr});
        key.SetRootKey(RootKey::LocalMachine);
        if (!key.OpenKey(SettingsKeys::LumetKey, false) || !key.ValueExists(name))
            return std::nullopt;
        return readValue(key, name);
    }

    QString m_path;
};
