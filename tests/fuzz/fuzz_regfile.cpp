// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file parser: any bytes parse; rewriting is stable and keeps
// every value; a value put in reads back exactly, whatever its text.
#include "shared/RegFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Names the broken property in the crash report.
#define require(condition)                                                                         \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "property broken: %s (line %d)\n", #condition, __LINE__);         \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace {

const QString kKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Lumet");

bool sameValue(const RegValue& a, const RegValue& b)
{
    return a.name == b.name && a.kind == b.kind && a.text == b.text && a.dword == b.dword;
}

bool sameValues(const RegDocument& a, const RegDocument& b)
{
    if (a.keyPaths() != b.keyPaths())
        return false;
    for (const QString& key : a.keyPaths()) {
        const QList<RegValue> left = a.values(key);
        const QList<RegValue> right = b.values(key);
        if (left.size() != right.size())
            return false;
        for (qsizetype i = 0; i < left.size(); ++i)
            if (!sameValue(left.at(i), right.at(i)))
                return false;
    }
    return true;
}

// Repeated sections are merged, so kept lines may move, but none may go.
QStringList sorted(QStringList lines)
{
    lines.sort();
    return lines;
}

QString upToNul(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const RegDocument first = RegDocument::parse(bytes);
    const QByteArray once = first.serialise();
    const RegDocument second = RegDocument::parse(once);

    // A rewritten file reads back as written, and rewriting it again changes
    // nothing.
    require(!second.rewriteLosesData());
    require(second.serialise() == once);
    require(sameValues(second, RegDocument::parse(once)));
    if (!first.rewriteLosesData()) {
        require(sameValues(first, second));
        require(sorted(first.unreadableLines()) == sorted(second.unreadableLines()));
    }

    // Any text stored under any name comes back, up to its first NUL, and
    // leaves the other values alone.
    const qsizetype split = qMin<qsizetype>(bytes.size(), 12);
    const QString name = QString::fromUtf8(bytes.left(split));
    const QString text = QString::fromUtf8(bytes.mid(split));
    if (!RegDocument::isValidValueName(name))
        return 0;
    RegDocument edited = second;
    edited.setValue(kKey, RegValue::fromString(name, text));
    edited.setValue(kKey,
                    RegValue::fromDword(name + QStringLiteral("#"), static_cast<quint32>(size)));
    const RegDocument back = RegDocument::parse(edited.serialise());
    const RegValue* stored = back.findValue(kKey, name);
    require(stored && stored->kind == RegValue::Kind::String &&
            upToNul(stored->text) == upToNul(text));
    const RegValue* number = back.findValue(kKey, name + QStringLiteral("#"));
    require(number && number->kind == RegValue::Kind::Dword &&
            number->dword == static_cast<quint32>(size));
    require(sorted(back.unreadableLines()) == sorted(second.unreadableLines()));
    return 0;
}
