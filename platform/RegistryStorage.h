// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// The file that holds the settings store, shared by both programs. It only
// moves bytes; what they mean is the reader's business.
class IRegistryStorage
{
public:
    // What an edit asks to be written.
    struct Replacement
    {
        QByteArray content;
        // Keep a copy of the current content (as "<file>.damaged-<time>")
        // before it is replaced.
        bool keepCopy = false;
    };
    // Given the current content (empty when there is no file yet), returns
    // the new content, or nullopt to leave the store as it is.
    using Edit = std::function<std::optional<Replacement>(const QByteArray& current)>;

    IRegistryStorage() = default;
    virtual ~IRegistryStorage() = default;
    IRegistryStorage(const IRegistryStorage&) = delete;
    IRegistryStorage& operator=(const IRegistryStorage&) = delete;

    // The whole current content. A store that does not exist yet reads as
    // empty; nullopt when it exists but cannot be read (no right to read it,
    // not a regular file, larger than any settings file may be).
    virtual std::optional<QByteArray> read() = 0;

    // Why the last read() gave nullopt, as the class library's file error
    // puts it: "Cannot open file <path>. <reason>". Empty after a read that
    // succeeded.
    virtual QString readError() const { return {}; }

    // Applies `edit` to the latest content while no other writer (in this or
    // another process) can change it, and replaces the content as one step: a
    // reader sees either the old or the new content, never a mix, even when
    // the writer dies half-way. Returns false when the content or the copy
    // could not be read or written (the store is then unchanged); true when
    // it was written or the edit asked for no change. Content that read()
    // cannot read is never replaced.
    virtual bool modify(const Edit& edit) = 0;

    // The content of the newest copy kept by modify(); empty when there is
    // none. Meant to be called from inside an edit.
    virtual QByteArray newestKeptCopy() = 0;
};
