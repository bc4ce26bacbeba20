// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// One named value of a key, as the registry export text holds it.
struct RegValue
{
    enum class Kind
    {
        String, // "text", or hex(1): bytes when the text holds CR, LF or NUL
        Dword,  // dword:0000002a
        Other,  // any other type (hex:, hex(2):, ...): kept, never interpreted
    };

    QString name; // "" is the key's default value, written as @
    Kind kind = Kind::String;
    QString text;      // Kind::String: the text, cut at its first NUL
    quint32 dword = 0; // Kind::Dword
    // The lines the value came from, exactly as read (a hex value may span
    // several). An untouched value is written back from them, so that forms
    // and types this program does not know survive a rewrite unchanged.
    QStringList sourceLines;

    static RegValue fromString(const QString& name, const QString& text);
    static RegValue fromDword(const QString& name, quint32 value);
};

// The whole settings file: a "REGEDIT4" line, then [key] sections of values.
// Parsing never fails: what cannot be read is kept as it was and reported, so
// that a rewrite neither loses it nor hides the damage.
class RegDocument
{
public:
    static RegDocument parse(const QByteArray& bytes);
    QByteArray serialise() const;

    // Lines that are neither a header, a section, a value nor a comment, in
    // file order. They are written back unchanged.
    const QStringList& unreadableLines() const { return m_unreadable; }
    // Whether serialise() would not give back everything parse() was handed
    // (bytes that are not UTF-8, a value name given twice in a key). The file
    // must then be copied before it is replaced.
    bool rewriteLosesData() const { return m_lossy; }
    bool isDamaged() const { return m_lossy || !m_unreadable.isEmpty(); }

    // Full key paths such as "HKEY_LOCAL_MACHINE\SOFTWARE\Orvane\Lumet";
    // letter case is ignored. A key exists when it or a key below it has a
    // section.
    bool hasKey(const QString& keyPath) const;
    // nullptr when the key or the value is absent.
    const RegValue* findValue(const QString& keyPath, const QString& name) const;
    QList<RegValue> values(const QString& keyPath) const;
    // The keys that have a section, in file order.
    QStringList keyPaths() const;

    void createKey(const QString& keyPath);
    // Creates the key when needed; a value of the same name (any letter case)
    // is replaced in place and keeps its spelling.
    void setValue(const QString& keyPath, RegValue value);
    // Returns whether a value was removed.
    bool removeValue(const QString& keyPath, const QString& name);

    // Whether `path` can be written as a section header and `name` as a value
    // name: no CR, LF or NUL, no empty path element.
    static bool isValidKeyPath(const QString& keyPath);
    static bool isValidValueName(const QString& name);

private:
    struct Entry
    {
        bool isValue = false;
        bool dropped = false; // a value named again later, while parsing
        RegValue value;       // isValue
        QString verbatim;     // otherwise: a comment or an unreadable line
    };
    struct Section
    {
        QString path;           // empty for a block under an unreadable header
        QString verbatimHeader; // that header line, kept as it was
        QList<Entry> entries;
        // Folded value name -> index in entries, so that a file of many
        // values reads and changes in time linear in its size.
        QHash<QString, qsizetype> valueIndex;

        void append(Entry entry);
        void reindex();
        Entry* findValue(const QString& name);
    };

    Section* findSection(const QString& keyPath);
    const Section* findSection(const QString& keyPath) const;
    Section& appendSection(Section section);
    void parseLines(const QStringList& lines);

    QString m_header = QStringLiteral("REGEDIT4");
    bool m_unicodeHex = false; // "Version 5.00" files hold hex(1) as UTF-16LE
    QStringList m_preamble;    // lines between the header and the first section
    QList<Section> m_sections;
    QHash<QString, qsizetype> m_sectionIndex; // folded key path -> index in m_sections
    QStringList m_unreadable;
    bool m_lossy = false;
};
