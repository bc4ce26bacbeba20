// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <memory>

class IRegistryStorage;
class IAutostart;
class IDesktopAppearance;

// Where the settings store keeps and finds its values. Production code takes
// the X11/Linux ones (see platform/); tests pass fakes. Not owned.
struct RegistryBackends
{
    IRegistryStorage* storage = nullptr;   // the per-user registry.reg file
    IAutostart* autostart = nullptr;       // the Run key's "Lumet" value
    IDesktopAppearance* desktop = nullptr; // the read-only desktop keys
};

enum class RootKey
{
    LocalMachine, // HKEY_LOCAL_MACHINE
    CurrentUser,  // HKEY_CURRENT_USER
};

// A key of the settings store, used as: set the root, open a key path, read or
// write values, close. Each OpenKey reads the store afresh; each write is
// applied to the store at once, unless it is part of a batch (BeginBatch):
// a step that writes several values stores them all in one replace of the
// file, so that a program killed at any moment leaves all of them or none.
// Key paths and value names are matched without regard to letter case, as
// the registry does.
//
// Reading a value stored with another type throws
// ERegistryException::invalidType naming the value; a write that cannot be
// stored throws ERegistryException::writeFailed naming the value.
class TRegistry
{
public:
    explicit TRegistry(const RegistryBackends& backends);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    void SetRootKey(RootKey root);
    // Opens `path` under the root. Without `canCreate` a missing key fails;
    // with it a missing key is created. Returns whether the key is open.
    bool OpenKey(const QString& path, bool canCreate);
    void CloseKey();

    bool ValueExists(const QString& name) const;
    // An absent value reads as the empty text (no error); text ends at its
    // first NUL.
    QString ReadString(const QString& name) const;
    // An absent value, or one of another type, throws invalidType.
    int ReadInteger(const QString& name) const;
    bool ReadBool(const QString& name) const; // any non-zero integer is true

    void WriteString(const QString& name, const QString& value);
    void WriteInteger(const QString& name, int value);
    void WriteBool(const QString& name, bool value);
    // Returns whether a value was deleted.
    bool DeleteValue(const QString& name);

    // From here on the open key's writes are held back (reads see them) until
    // CommitBatch stores them together, in the order they were made, over the
    // file's latest content. CloseKey, another OpenKey or the end of this
    // object without a commit drops them: a step that failed half-way
    // stores none of its values. The Run key's writes are not held back.
    void BeginBatch();
    // Throws ERegistryException::writeFailed naming the batch's first value
    // when the file cannot be written; nothing of the batch is stored then.
    void CommitBatch();

    // Why the settings file could not be read at the last open that read it
    // ("Cannot open file <path>. <reason>"); empty when it could. A file that
    // cannot be read makes every key fail to open, as a key that does not
    // exist and cannot be created, and is never written over.
    QString FileError() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Read-with-default: the value when it exists, else the caller's own default.
QString ReadStringOr(const TRegistry& key, const QString& name, const QString& fallback);
int ReadIntegerOr(const TRegistry& key, const QString& name, int fallback);
bool ReadBoolOr(const TRegistry& key, const QString& name, bool fallback);
