// SPDX-License-Identifier: GPL-3.0-or-later
#include "Registry.h"

#include "Errors.h"
#include "RegFile.h"
#include "SettingsKeys.h"
#include "platform/Autostart.h"
#include "platform/DesktopAppearance.h"
#include "platform/RegistryStorage.h"

#include <QSet>

namespace {

enum class KeyKind
{
    File,      // values kept in the settings file
    Autostart, // the Run key: its one value is the autostart entry
    Desktop,   // a desktop key: one value comes from the running desktop
};

bool sameName(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

QString rootName(RootKey root)
{
    return root == RootKey::LocalMachine ? QStringLiteral("HKEY_LOCAL_MACHINE")
                                         : QStringLiteral("HKEY_CURRENT_USER");
}

QString trimSlashes(const QString& path)
{
    qsizetype begin = 0;
    qsizetype end = path.size();
    while (begin < end && path.at(begin) == QLatin1Char('\\'))
        ++begin;
    while (end > begin && path.at(end - 1) == QLatin1Char('\\'))
        --end;
    return path.mid(begin, end - begin);
}

// A damaged file is copied before the first rewrite that would lose part of
// it. Unreadable lines are written back as they were, so once a copy holds
// them, later rewrites need no further copy.
bool needsKeptCopy(const RegDocument& doc, IRegistryStorage& storage)
{
    if (doc.rewriteLosesData())
        return true;
    if (doc.unreadableLines().isEmpty())
        return false;
    const RegDocument kept = RegDocument::parse(storage.newestKeptCopy());
    const QStringList& keptLines = kept.unreadableLines();
    const QSet<QString> inCopy(keptLines.cbegin(), keptLines.cend());
    for (const QString& line : doc.unreadableLines())
        if (!inCopy.contains(line))
            return true;
    return false;
}

} // namespace

struct TRegistry::Private
{
    RegistryBackends backends;
    RootKey root = RootKey::CurrentUser;
    bool open = false;
    KeyKind kind = KeyKind::File;
    QString keyPath;      // with its root, as the file names it
    QString desktopValue; // KeyKind::Desktop: the value the desktop supplies
    RegDocument doc;      // the file as last read or written
    bool docRead = false; // desktop keys read the file only when asked for it
    bool docReadable = false;
    QString fileError; // why the file could not be read at the last read
    // BeginBatch: the changes held back, applied in order at CommitBatch.
    bool batching = false;
    QList<std::function<bool(RegDocument&)>> pending;
    QString firstPendingName;

    // Reads the file unless this key already holds it. Returns false when the
    // file cannot be read.
    bool readDoc()
    {
        if (docRead)
            return docReadable;
        docRead = true;
        const std::optional<QByteArray> content =
            backends.storage ? backends.storage->read() : std::nullopt;
        docReadable = content.has_value();
        fileError = docReadable ? QString() : backends.storage->readError();
        doc = docReadable ? RegDocument::parse(*content) : RegDocument();
        return docReadable;
    }

    const RegValue* findValue(const QString& name)
    {
        readDoc();
        return doc.findValue(keyPath, name);
    }

    // Runs `change` on the latest file content and stores the result; `change`
    // returns false when it changed nothing. The stored document is kept for
    // the reads that follow. Returns false when the file could not be read or
    // written.
    bool modify(const std::function<bool(RegDocument&)>& change)
    {
        if (!backends.storage)
            return false;
        IRegistryStorage& storage = *backends.storage;
        // Reads that follow must not see a change that never reached the file.
        std::optional<RegDocument> latest;
        const bool ok = storage.modify(
            [&](const QByteArray& current) -> std::optional<IRegistryStorage::Replacement> {
                latest = RegDocument::parse(current);
                const bool keepCopy = needsKeptCopy(*latest, storage);
                if (!change(*latest))
                    return std::nullopt;
                return IRegistryStorage::Replacement{latest->serialise(), keepCopy};
            });
        if (ok && latest) {
            doc = std::move(*latest);
            docRead = docReadable = true;
        }
        return ok;
    }

    std::optional<QString> desktopSupplied(const QString& name) const
    {
        if (kind != KeyKind::Desktop || !backends.desktop || !sameName(name, desktopValue))
            return std::nullopt;
        return sameName(desktopValue, SettingsKeys::Wallpaper)
                   ? backends.desktop->wallpaper()
                   : backends.desktop->backgroundColour();
    }

    bool isRunValue(const QString& name) const { return sameName(name, SettingsKeys::RunValue); }

    void write(const QString& name, const RegValue& value)
    {
        if (!open || !RegDocument::isValidValueName(name))
            throw ERegistryException::writeFailed(name);
        if (kind == KeyKind::Autostart) {
            // Only the program path has a place to go.
            if (!isRunValue(name) || value.kind != RegValue::Kind::String ||
                !backends.autostart->install(value.text))
                throw ERegistryException::writeFailed(name);
            return;
        }
        auto change = [path = keyPath, value](RegDocument& file) {
            file.setValue(path, value);
            return true;
        };
        if (batching) {
            hold(name, change);
            return;
        }
        if (!modify(change))
            throw ERegistryException::writeFailed(name);
    }

    // Applied to this key's copy at once, so that the reads that follow see
    // it, and to the file at CommitBatch.
    void hold(const QString& name, const std::function<bool(RegDocument&)>& change)
    {
        if (pending.isEmpty())
            firstPendingName = name;
        pending.append(change);
        change(doc);
    }

    void dropBatch()
    {
        batching = false;
        pending.clear();
        firstPendingName.clear();
    }
};

TRegistry::TRegistry(const RegistryBackends& backends) : d(std::make_unique<Private>())
{
    d->backends = backends;
}

TRegistry::~TRegistry() = default;

void TRegistry::SetRootKey(RootKey root)
{
    CloseKey();
    d->root = root;
}

bool TRegistry::OpenKey(const QString& path, bool canCreate)
{
    CloseKey();
    const QString relative = trimSlashes(path);
    const QString full =
        relative.isEmpty() ? rootName(d->root) : rootName(d->root) + QLatin1Char('\\') + relative;
    if (!RegDocument::isValidKeyPath(full))
        return false;
    d->keyPath = full;

    if (d->root == RootKey::LocalMachine && d->backends.autostart &&
        sameName(relative, SettingsKeys::RunKey)) {
        d->kind = KeyKind::Autostart;
        d->open = true;
        return true;
    }

    d->kind = KeyKind::File;
    if (d->root == RootKey::CurrentUser && d->backends.desktop) {
        if (sameName(relative, SettingsKeys::DesktopKey)) {
            d->kind = KeyKind::Desktop;
            d->desktopValue = SettingsKeys::Wallpaper;
        } else if (sameName(relative, SettingsKeys::ColorsKey)) {
            d->kind = KeyKind::Desktop;
            d->desktopValue = SettingsKeys::Background;
        }
    }

    if (d->kind == KeyKind::Desktop) {
        // The desktop's keys always exist; the file only holds what the
        // desktop does not tell, and is read only when that is asked for.
        d->open = true;
        return true;
    }
    if (!d->readDoc())
        return false;
    if (d->doc.hasKey(full)) {
        d->open = true;
        return true;
    }
    if (!canCreate)
        return false;
    const bool created = d->modify([&](RegDocument& file) {
        if (file.hasKey(full))
            return false;
        file.createKey(full);
        return true;
    });
    d->open = created && d->doc.hasKey(full);
    return d->open;
}

void TRegistry::CloseKey()
{
    d->dropBatch();
    d->open = false;
    d->doc = RegDocument();
    d->docRead = d->docReadable = false;
    d->keyPath.clear();
    d->desktopValue.clear();
}

bool TRegistry::ValueExists(const QString& name) const
{
    if (!d->open)
        return false;
    if (d->kind == KeyKind::Autostart)
        return d->isRunValue(name) && d->backends.autostart->exists();
    if (d->desktopSupplied(name))
        return true;
    return d->findValue(name) != nullptr;
}

QString TRegistry::ReadString(const QString& name) const
{
    if (!d->open)
        return QString();
    if (d->kind == KeyKind::Autostart)
        return d->isRunValue(name) ? d->backends.autostart->program().value_or(QString())
                                   : QString();
    if (const auto supplied = d->desktopSupplied(name))
        return *supplied;
    const RegValue* value = d->findValue(name);
    if (!value)
        return QString();
    if (value->kind != RegValue::Kind::String)
        throw ERegistryException::invalidType(name);
    const qsizetype nul = value->text.indexOf(QChar(0));
    return nul < 0 ? value->text : value->text.left(nul);
}

int TRegistry::ReadInteger(const QString& name) const
{
    const RegValue* value = nullptr;
    if (d->open && d->kind != KeyKind::Autostart && !d->desktopSupplied(name))
        value = d->findValue(name);
    if (!value || value->kind != RegValue::Kind::Dword)
        throw ERegistryException::invalidType(name);
    return static_cast<qint32>(value->dword);
}

bool TRegistry::ReadBool(const QString& name) const
{
    return ReadInteger(name) != 0;
}

void TRegistry::WriteString(const QString& name, const QString& value)
{
    d->write(name, RegValue::fromString(name, value));
}

void TRegistry::WriteInteger(const QString& name, int value)
{
    d->write(name, RegValue::fromDword(name, static_cast<quint32>(value)));
}

void TRegistry::WriteBool(const QString& name, bool value)
{
    WriteInteger(name, value ? 1 : 0);
}

bool TRegistry::DeleteValue(const QString& name)
{
    if (!d->open)
        return false;
    if (d->kind == KeyKind::Autostart)
        return d->isRunValue(name) && d->backends.autostart->remove();
    if (d->batching) {
        const bool present = d->doc.findValue(d->keyPath, name) != nullptr;
        d->hold(name, [path = d->keyPath, name](RegDocument& file) {
            return file.removeValue(path, name);
        });
        return present;
    }
    bool removed = false;
    const bool ok = d->modify([&](RegDocument& file) {
        removed = file.removeValue(d->keyPath, name);
        return removed;
    });
    return ok && removed;
}

void TRegistry::BeginBatch()
{
    d->dropBatch();
    d->batching = d->open && d->kind != KeyKind::Autostart;
    if (d->batching)
        d->readDoc();
}

void TRegistry::CommitBatch()
{
    const QList<std::function<bool(RegDocument&)>> changes = d->pending;
    const QString first = d->firstPendingName;
    d->dropBatch();
    if (changes.isEmpty())
        return;
    const bool written = d->modify([&](RegDocument& file) {
        bool changed = false;
        for (const auto& change : changes)
            changed = change(file) || changed;
        return changed;
    });
    if (!written)
        throw ERegistryException::writeFailed(first);
}

QString TRegistry::FileError() const
{
    return d->fileError;
}

QString ReadStringOr(const TRegistry& key, const QString& name, const QString& fallback)
{
    return key.ValueExists(name) ? key.ReadString(name) : fallback;
}

int ReadIntegerOr(const TRegistry& key, const QString& name, int fallback)
{
    return key.ValueExists(name) ? key.ReadInteger(name) : fallback;
}

bool ReadBoolOr(const TRegistry& key, const QString& name, bool fallback)
{
    return key.ValueExists(name) ? key.ReadBool(name) : fallback;
}
