// SPDX-License-Identifier: GPL-3.0-or-later
#include "RegFile.h"

#include <QStringDecoder>

#include <optional>

namespace {

// Reads a registry export into sections and entries, lets callers look up and edit values, and
// writes it back. parse decodes the bytes and parseLines files each line as a value or as kept
// text; serialise repeats the source lines of values that were read and formats those that were
// set since. The header line picks the encoding of strings in hex form: UTF-16LE for the version 5
// header, UTF-8 for REGEDIT4. A section with an empty path stands for a header that was not
// understood, and lookups skip it.
const QString kUnicodeHeader = QStringLiteral("Windows Registry Editor Version 5.00");
const QString kAnsiHeader = QStringLiteral("REGEDIT4");
const QString kLineEnd = QStringLiteral("\r\n");

// Key paths and value names are both compared this way, so names that differ just in letter case
// mean the same entry.
bool sameName(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// The hash key under which names that differ only in letter case meet.
QString folded(const QString& name)
{
    return name.toCaseFolded();
}

// None of these can stand inside a line of the file: formatValue switches to the hex form for a
// text that has one, and the key path and value name checks refuse it.
bool hasLineBreakOrNul(const QString& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) ||
           text.contains(QChar(0));
}

// A line that begins another value passes here too. Joined to hex data it makes parseData fail,
// and parseLines then goes back and reads it on its own.
bool continuesValue(const QString& line)
{
    const QString trimmed = line.trimmed();
    return !trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char('['));
}

// A kept line that ends with a backslash would join the line written after it
// when read back; a blank line stops that.
void appendKept(QString& out, const QString& line)
{
    out += line;
    out += kLineEnd;
    if (line.trimmed().endsWith(QLatin1Char('\\')))
        out += kLineEnd;
}

// Accepts "\r\n", "\n" and a lone "\r" as line ends. A line end at the very end adds no empty
// line: "a\r\nb\n" gives a and b.
QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            lines.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

// A "..." token with the \\ and \" escapes of registry exports, starting at
// `pos`. On success `pos` is just past the closing quote.
std::optional<QString> parseQuoted(const QString& line, qsizetype& pos)
{
    if (pos >= line.size() || line.at(pos) != QLatin1Char('"'))
        return std::nullopt;
    QString out;
    for (qsizetype i = pos + 1; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('"')) {
            pos = i + 1;
            return out;
        }
        if (c == QLatin1Char('\\')) {
            if (i + 1 >= line.size())
                return std::nullopt;
            const QChar next = line.at(i + 1);
            // Any other escape makes the token malformed, and so does a missing closing quote;
            // `pos` then keeps its value, and parseLines keeps the raw line instead of guessing at
            // its meaning.
            if (next != QLatin1Char('\\') && next != QLatin1Char('"'))
                return std::nullopt;
            out.append(next);
            ++i;
            continue;
        }
        out.append(c);
    }
    return std::nullopt;
}

// The reverse of parseQuoted: a\b becomes "a\\b". Line breaks and NULs pass through unescaped, so
// formatValue tests value texts for them first.
QString quote(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out.append(QLatin1Char('"'));
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out.append(QLatin1Char('\\'));
        out.append(c);
    }
    out.append(QLatin1Char('"'));
    return out;
}

void skipSpaces(const QString& line, qsizetype& pos)
{
    while (pos < line.size() &&
           (line.at(pos) == QLatin1Char(' ') || line.at(pos) == QLatin1Char('\t')))
        ++pos;
}

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// "61,62,00" (spaces allowed around commas; may be empty).
std::optional<QByteArray> parseHexBytes(const QString& text)
{
    QByteArray bytes;
    const QString trimmed = text.trimmed();
    // No bytes at all is a valid result, different from nullopt: "hex:" alone is an empty value.
    if (trimmed.isEmpty())
        return bytes;
    const QStringList parts = trimmed.split(QLatin1Char(','));
    for (const QString& part : parts) {
        const QString byte = part.trimmed();
        // Exactly two digits are needed, so the number fits one byte, and a comma with nothing
        // after it ("61,") is refused.
        if (byte.size() != 2 || !isHexDigit(byte.at(0)) || !isHexDigit(byte.at(1)))
            return std::nullopt;
        bytes.append(static_cast<char>(byte.toUInt(nullptr, 16)));
    }
    return bytes;
}

QString hexBytes(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size() * 3);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            out.append(QLatin1Char(','));
        // Without the cast a byte from 80 up could be sign-extended where char is signed, and e9
        // would print as ffffffe9.
        out.append(QString::asprintf("%02x", static_cast<unsigned char>(bytes.at(i))));
    }
    return out;
}

QString decodeStringBytes(const QByteArray& bytes, bool unicode)
{
    if (!unicode)
        return QString::fromUtf8(bytes);
    // A UTF-16 unit takes two bytes, so an odd last byte belongs to no character and is dropped.
    QByteArray even = bytes;
    if (even.size() % 2 != 0)
        even.chop(1);
    return QString(reinterpret_cast<const QChar*>(even.constData()), even.size() / 2);
}

// Adds the terminator that parseData strips again: one zero byte in UTF-8, two in UTF-16LE. With
// `unicode` set, an "a" followed by a line feed gives 61,00,0a,00,00,00.
QByteArray encodeStringBytes(const QString& text, bool unicode)
{
    if (!unicode) {
        QByteArray bytes = text.toUtf8();
        bytes.append('\0');
        return bytes;
    }
    QByteArray bytes;
    bytes.reserve((text.size() + 1) * 2);
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xff));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    bytes.append('\0');
    bytes.append('\0');
    return bytes;
}

// Parses the data after '=' for a value; `text` already has continuation
// lines joined. Returns nullopt when it is not a form this file may hold.
std::optional<RegValue> parseData(const QString& name, const QString& data, bool unicode)
{
    RegValue value;
    value.name = name;
    if (data.startsWith(QLatin1Char('"'))) {
        qsizetype pos = 0;
        const auto text = parseQuoted(data, pos);
        // Nothing but blanks may follow the closing quote; other text there makes the whole value
        // malformed.
        if (!text || !data.mid(pos).trimmed().isEmpty())
            return std::nullopt;
        value.kind = RegValue::Kind::String;
        value.text = *text;
        return value;
    }
    if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
        const QString digits = data.mid(6).trimmed();
        // Eight hex digits fill 32 bits, so the conversion below cannot overflow. The digits are
        // checked one by one because toUInt gives 0 on failure and its success flag is not asked
        // for. "dword:2a" gives 42.
        if (digits.isEmpty() || digits.size() > 8)
            return std::nullopt;
        for (const QChar c : digits)
            if (!isHexDigit(c))
                return std::nullopt;
        value.kind = RegValue::Kind::Dword;
        value.dword = digits.toUInt(nullptr, 16);
        return value;
    }
    // The form that deletes a value on import. As Other it carries no data of its own, and its
    // source line is what gets written back.
    if (data == QLatin1String("-")) {
        value.kind = RegValue::Kind::Other;
        return value;
    }
    if (!data.startsWith(QLatin1String("hex"), Qt::CaseInsensitive))
        return std::nullopt;
    qsizetype pos = 3;
    int type = 3; // plain "hex:" is REG_BINARY
    // The type in brackets is itself hexadecimal: hex(b) means type 11. Types 1 (REG_SZ) and 4
    // (REG_DWORD) are decoded below.
    if (pos < data.size() && data.at(pos) == QLatin1Char('(')) {
        const qsizetype close = data.indexOf(QLatin1Char(')'), pos);
        if (close < 0)
            return std::nullopt;
        const QString digits = data.mid(pos + 1, close - pos - 1);
        if (digits.isEmpty() || digits.size() > 8)
            return std::nullopt;
        for (const QChar c : digits)
            if (!isHexDigit(c))
                return std::nullopt;
        type = static_cast<int>(digits.toUInt(nullptr, 16));
        pos = close + 1;
    }
    if (pos >= data.size() || data.at(pos) != QLatin1Char(':'))
        return std::nullopt;
    const auto bytes = parseHexBytes(data.mid(pos + 1));
    if (!bytes)
        return std::nullopt;
    if (type == 1) {
        value.kind = RegValue::Kind::String;
        value.text = decodeStringBytes(*bytes, unicode);
        // The stored terminator is not part of the text.
        while (value.text.endsWith(QChar(0)))
            value.text.chop(1);
    } else if (type == 4 && bytes->size() == 4) {
        value.kind = RegValue::Kind::Dword;
        // The lowest byte comes first: 2a,01,00,00 gives 0x12a, which is 298. The casts to
        // unsigned char keep a byte from 80 up from spreading its sign into the higher bits.
        value.dword = static_cast<quint32>(static_cast<unsigned char>(bytes->at(0))) |
                      static_cast<quint32>(static_cast<unsigned char>(bytes->at(1))) << 8 |
                      static_cast<quint32>(static_cast<unsigned char>(bytes->at(2))) << 16 |
                      static_cast<quint32>(static_cast<unsigned char>(bytes->at(3))) << 24;
    } else {
        // Also reached by a type 4 value that is not four bytes long. The data is not decoded; the
        // source lines carry it through a rewrite.
        value.kind = RegValue::Kind::Other;
    }
    return value;
}

QString formatValue(const RegValue& value, bool unicode)
{
    // An empty name means the key's default value, which the file writes as a bare @ without
    // quotes.
    QString line = value.name.isEmpty() ? QStringLiteral("@") : quote(value.name);
    line.append(QLatin1Char('='));
    switch (value.kind) {
    case RegValue::Kind::String:
        // A line break or NUL cannot stand inside "...": regedit's hex(1) form
        // (the string's bytes with their terminator) carries it intact.
        if (hasLineBreakOrNul(value.text))
            line.append(QStringLiteral("hex(1):") +
                        hexBytes(encodeStringBytes(value.text, unicode)));
        else
            line.append(quote(value.text));
        break;
    case RegValue::Kind::Dword:
        // Padded to eight digits, so 42 is written as dword:0000002a.
        line.append(QString::asprintf("dword:%08x", value.dword));
        break;
    case RegValue::Kind::Other:
        // Only ever parsed, so sourceLines are always there; "-" is the safe
        // stand-in should that change.
        line.append(QLatin1Char('-'));
        break;
    }
    return line;
}

} // namespace

RegValue RegValue::fromString(const QString& name, const QString& text)
{
    RegValue value;
    value.name = name;
    value.kind = Kind::String;
    value.text = text;
    return value;
}

RegValue RegValue::fromDword(const QString& name, quint32 dword)
{
    RegValue value;
    value.name = name;
    value.kind = Kind::Dword;
    value.dword = dword;
    return value;
}

RegDocument RegDocument::parse(const QByteArray& bytes)
{
    RegDocument doc;
    QString text;
    // The byte order mark decides how the file is decoded, while the header line decides how hex
    // strings are. A UTF-8 file with the version 5 header therefore still has UTF-16LE bytes in
    // its hex(1) values.
    if (bytes.startsWith("\xff\xfe")) {
        QStringDecoder decoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
        text = decoder(bytes.mid(2));
        // Lone surrogates pass the decoder but cannot be written as UTF-8.
        if (decoder.hasError() || !text.isValidUtf16())
            doc.m_lossy = true;
    } else {
        // Stateless makes a sequence cut off at the end of the input count as an error; otherwise
        // the decoder would hold it back for a next call that never comes.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QByteArray body = bytes.startsWith("\xef\xbb\xbf") ? bytes.mid(3) : bytes;
        text = decoder(body);
        // The replacement characters would be written back in place of the
        // original bytes.
        if (decoder.hasError())
            doc.m_lossy = true;
    }
    doc.parseLines(splitLines(text));
    return doc;
}

void RegDocument::parseLines(const QStringList& lines)
{
    qsizetype i = 0;
    while (i < lines.size() && lines.at(i).trimmed().isEmpty())
        ++i;
    if (i < lines.size()) {
        const QString first = lines.at(i).trimmed();
        if (first == kAnsiHeader || first == kUnicodeHeader) {
            m_header = first;
            m_unicodeHex = first == kUnicodeHeader;
            ++i;
        }
    }

    Section* current = nullptr;
    auto keep = [&](const QString& line, bool unreadable) {
        // Blank lines are layout; the writer makes its own.
        if (line.trimmed().isEmpty())
            return;
        Entry entry;
        entry.verbatim = line;
        if (unreadable)
            m_unreadable.append(line);
        if (current)
            current->append(std::move(entry));
        else
            m_preamble.append(line);
    };

    for (; i < lines.size(); ++i) {
        const QString& raw = lines.at(i);
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const QString path =
                line.endsWith(QLatin1Char(']')) ? line.mid(1, line.size() - 2) : QString();
            if (isValidKeyPath(path) &&
                path.startsWith(QLatin1String("HKEY_"), Qt::CaseInsensitive)) {
                current = findSection(path);
                if (!current)
                    current = &appendSection(Section{path, QString(), {}, {}});
            } else {
                // Unknown section syntax ("[-key]" deletions, a torn line):
                // nothing below it can be told apart from another key's values.
                m_unreadable.append(raw);
                current = &appendSection(Section{QString(), raw, {}, {}});
            }
            continue;
        }
        if (line.startsWith(QLatin1Char(';'))) {
            keep(raw, current && current->path.isEmpty());
            continue;
        }
        if (!current || current->path.isEmpty()) {
            keep(raw, true);
            continue;
        }

        // A value: "Name"=data or @=data.
        qsizetype pos = 0;
        QString name;
        if (line.startsWith(QLatin1Char('@'))) {
            pos = 1;
        } else {
            const auto quoted = parseQuoted(line, pos);
            if (!quoted) {
                keep(raw, true);
                continue;
            }
            name = *quoted;
        }
        skipSpaces(line, pos);
        if (pos >= line.size() || line.at(pos) != QLatin1Char('=')) {
            keep(raw, true);
            continue;
        }
        ++pos;
        skipSpaces(line, pos);

        const qsizetype firstLine = i;
        QStringList source{raw};
        QString data = line.mid(pos);
        // Hex data may continue over lines that end with a backslash, but
        // never into a blank line or a section.
        if (data.startsWith(QLatin1String("hex"), Qt::CaseInsensitive)) {
            while (data.endsWith(QLatin1Char('\\')) && i + 1 < lines.size() &&
                   continuesValue(lines.at(i + 1))) {
                data.chop(1);
                ++i;
                source.append(lines.at(i));
                data.append(lines.at(i).trimmed());
            }
        }
        auto value = parseData(name, data, m_unicodeHex);
        if (!value) {
            // Lines it tried to join are read on their own: a torn hex value
            // must not swallow the values after it.
            keep(raw, true);
            i = firstLine;
            continue;
        }
        value->sourceLines = source;
        if (Entry* old = current->findValue(name)) {
            // The later one wins, as on import; the earlier is lost on
            // rewrite. It is only marked here: taking it out of the middle
            // of the list each time would make a file of repeated names
            // quadratic to read.
            old->dropped = true;
            m_lossy = true;
        }
        Entry entry;
        entry.isValue = true;
        entry.value = *value;
        current->append(std::move(entry));
    }

    if (!m_lossy)
        return;
    for (Section& section : m_sections) {
        const auto dropped = section.entries.removeIf([](const Entry& e) { return e.dropped; });
        if (dropped > 0)
            section.reindex();
    }
}

// Writes UTF-8 without a byte order mark, whatever encoding was read, and parse takes that through
// its UTF-8 branch. Original blank lines are not repeated: one follows the preamble and one each
// section.
QByteArray RegDocument::serialise() const
{
    QString out = m_header + kLineEnd;
    for (const QString& line : m_preamble)
        out += line + kLineEnd;
    out += kLineEnd;
    for (const Section& section : m_sections) {
        out += section.path.isEmpty() ? section.verbatimHeader
                                      : QLatin1Char('[') + section.path + QLatin1Char(']');
        out += kLineEnd;
        for (const Entry& entry : section.entries) {
            if (!entry.isValue) {
                appendKept(out, entry.verbatim);
            } else if (!entry.value.sourceLines.isEmpty()) {
                // These lines end with the backslash that joins them to the next one. Passing them
                // to appendKept would put a blank line after each and tear the value apart on the
                // next read.
                for (qsizetype i = 0; i + 1 < entry.value.sourceLines.size(); ++i)
                    out += entry.value.sourceLines.at(i) + kLineEnd;
                appendKept(out, entry.value.sourceLines.last());
            } else {
                out += formatValue(entry.value, m_unicodeHex) + kLineEnd;
            }
        }
        out += kLineEnd;
    }
    return out.toUtf8();
}

void RegDocument::Section::append(Entry entry)
{
    if (entry.isValue)
        valueIndex.insert(folded(entry.value.name), entries.size());
    entries.append(std::move(entry));
}

void RegDocument::Section::reindex()
{
    valueIndex.clear();
    for (qsizetype e = 0; e < entries.size(); ++e)
        if (entries.at(e).isValue)
            valueIndex.insert(folded(entries.at(e).value.name), e);
}

RegDocument::Entry* RegDocument::Section::findValue(const QString& name)
{
    const auto it = valueIndex.constFind(folded(name));
    return it == valueIndex.cend() ? nullptr : &entries[*it];
}

RegDocument::Section& RegDocument::appendSection(Section section)
{
    if (!section.path.isEmpty())
        m_sectionIndex.insert(folded(section.path), m_sections.size());
    m_sections.append(std::move(section));
    return m_sections.last();
}

RegDocument::Section* RegDocument::findSection(const QString& keyPath)
{
    const auto it = m_sectionIndex.constFind(folded(keyPath));
    return it == m_sectionIndex.cend() ? nullptr : &m_sections[*it];
}

const RegDocument::Section* RegDocument::findSection(const QString& keyPath) const
{
    return const_cast<RegDocument*>(this)->findSection(keyPath);
}

bool RegDocument::hasKey(const QString& keyPath) const
{
    // A key also exists when just a key below it has a section: HKEY_X\A\B makes HKEY_X\A exist.
    // The added backslash keeps HKEY_X\AB from counting as below HKEY_X\A.
    const QString below = keyPath + QLatin1Char('\\');
    for (const Section& section : m_sections) {
        if (section.path.isEmpty())
            continue;
        if (sameName(section.path, keyPath) || section.path.startsWith(below, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

const RegValue* RegDocument::findValue(const QString& keyPath, const QString& name) const
{
    Section* section = const_cast<RegDocument*>(this)->findSection(keyPath);
    if (!section)
        return nullptr;
    const Entry* entry = section->findValue(name);
    return entry ? &entry->value : nullptr;
}

// Returns copies in file order, with values of kind Other included and kept text lines left out. A
// missing key gives an empty list, the same as a key without values.
QList<RegValue> RegDocument::values(const QString& keyPath) const
{
    QList<RegValue> out;
    if (const Section* section = findSection(keyPath))
        for (const Entry& entry : section->entries)
            if (entry.isValue)
                out.append(entry.value);
    return out;
}

// Lists keys that have their own header; a parent implied by a deeper key, which hasKey accepts,
// is not among them.
QStringList RegDocument::keyPaths() const
{
    QStringList out;
    for (const Section& section : m_sections)
        if (!section.path.isEmpty())
            out.append(section.path);
    return out;
}

void RegDocument::createKey(const QString& keyPath)
{
    if (!findSection(keyPath))
        appendSection(Section{keyPath, QString(), {}, {}});
}

void RegDocument::setValue(const QString& keyPath, RegValue value)
{
    createKey(keyPath);
    Section* section = findSection(keyPath);
    value.sourceLines.clear();
    if (Entry* entry = section->findValue(value.name)) {
        value.name = entry->value.name;
        entry->value = std::move(value);
        return;
    }
    Entry entry;
    entry.isValue = true;
    entry.value = std::move(value);
    section->append(std::move(entry));
}

bool RegDocument::removeValue(const QString& keyPath, const QString& name)
{
    Section* section = findSection(keyPath);
    if (!section)
        return false;
    const auto it = section->valueIndex.constFind(folded(name));
    if (it == section->valueIndex.cend())
        return false;
    section->entries.removeAt(*it);
    section->reindex();
    return true;
}

bool RegDocument::isValidKeyPath(const QString& keyPath)
{
    if (keyPath.isEmpty() || hasLineBreakOrNul(keyPath))
        return false;
    // A leading minus would turn the written header into the "[-key]" form, which deletes the key
    // on import.
    if (keyPath.startsWith(QLatin1Char('-')))
        return false;
    // An empty part comes from a backslash at the start, at the end or doubled.
    const QStringList parts = keyPath.split(QLatin1Char('\\'));
    for (const QString& part : parts)
        if (part.isEmpty())
            return false;
    // Surrounding blanks would not survive the trim when the header is read.
    return keyPath.trimmed() == keyPath;
}

// The empty name passes, since it stands for the default value. Quotes and backslashes are fine
// too, because quote() escapes them.
bool RegDocument::isValidValueName(const QString& name)
{
    return !hasLineBreakOrNul(name);
}
