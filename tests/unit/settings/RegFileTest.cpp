// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/RegFile.h"

#include <gtest/gtest.h>

namespace {

// Exercises RegDocument, which reads and writes registry export text. Most tests parse a small
// document, look values up or change them, then serialise and often parse the result again, so
// that reader and writer check each other. The thread through them is that a rewrite must not lose
// or reassign what the parser could not interpret: such lines are reported, kept and written back.
// Lookups go by key path and value name without regard to letter case.
const QString kKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Lumet");

// Puts the body under a header and the section for kKey. The line end added here closes the last
// line of the body, so a body may end without one.
QByteArray withKey(const QByteArray& body)
{
    return "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Lumet]\r\n" + body + "\r\n";
}

TEST(RegFile, WritesTheExportFormExactly)
{
    RegDocument doc;
    doc.setValue(kKey, RegValue::fromString(QStringLiteral("ApplicationDir"),
                                            QStringLiteral("/opt/lumet/")));
    // The cast wraps -1 to 4294967295, which is written as ffffffff; negative numbers are stored
    // in this unsigned form.
    doc.setValue(kKey, RegValue::fromDword(QStringLiteral("Left"), static_cast<quint32>(-1)));
    doc.setValue(kKey, RegValue::fromDword(QStringLiteral("ScreenPlayTime"), 42));
    doc.setValue(
        kKey, RegValue::fromString(QStringLiteral("Quote\"Back\\"), QStringLiteral("C:\\a \"b\"")));
    // Values follow in the order they were set. Numbers take eight lower-case hex digits, so 42
    // becomes 0000002a, and quotes and backslashes are escaped in names just as in texts. An empty
    // line closes the section.
    EXPECT_EQ(doc.serialise(), QByteArray("REGEDIT4\r\n\r\n"
                                          "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Lumet]\r\n"
                                          "\"ApplicationDir\"=\"/opt/lumet/\"\r\n"
                                          "\"Left\"=dword:ffffffff\r\n"
                                          "\"ScreenPlayTime\"=dword:0000002a\r\n"
                                          "\"Quote\\\"Back\\\\\"=\"C:\\\\a \\\"b\\\"\"\r\n"
                                          "\r\n"));
}

struct ReadCase
{
    // Also the source of the test's name, so it must stay unique after the lambda below has
    // replaced its special characters.
    const char* label;
    QByteArray line;
    RegValue::Kind kind;
    // Compared for strings alone, as dword is for numbers; in other rows these fields are fillers.
    QString text;
    quint32 dword;
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.label;
}

class RegFileRead : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(RegFileRead, ReadsValueForms)
{
    const ReadCase& c = GetParam();
    const RegDocument doc = RegDocument::parse(withKey(c.line));
    // Holds for the Other kinds too: a type that is not interpreted is still a well-formed line.
    EXPECT_FALSE(doc.isDamaged()) << c.label;
    // The row that spells the name "v" is found here as well, because names ignore letter case.
    const RegValue* value = doc.findValue(kKey, QStringLiteral("V"));
    ASSERT_NE(value, nullptr) << c.label;
    EXPECT_EQ(value->kind, c.kind) << c.label;
    if (c.kind == RegValue::Kind::String) {
        EXPECT_EQ(value->text, c.text) << c.label;
    }
    if (c.kind == RegValue::Kind::Dword) {
        EXPECT_EQ(value->dword, c.dword) << c.label;
    }
}

// In the hex(1) rows the bytes are characters with a closing zero that is dropped: 61,0d,0a,62,00
// gives "a\r\nb". A hex(4) value is little-endian, so 2a,00,00,80 reads as 0x8000002a. A trailing
// backslash carries the bytes on to the next line.
INSTANTIATE_TEST_SUITE_P(
    Forms, RegFileRead,
    ::testing::Values(
        ReadCase{"plain", "\"V\"=\"abc\"", RegValue::Kind::String, QStringLiteral("abc"), 0},
        ReadCase{"escapes", "\"V\"=\"a\\\\b\\\"c\"", RegValue::Kind::String,
                 QStringLiteral("a\\b\"c"), 0},
        ReadCase{"empty", "\"V\"=\"\"", RegValue::Kind::String, QString(), 0},
        ReadCase{"utf8", "\"V\"=\"Gr\xc3\xbc\xc3\x9f\"", RegValue::Kind::String,
                 QStringLiteral("Gr\u00fc\u00df"), 0},
        ReadCase{"spaces around =", "\"V\" = \"x\"", RegValue::Kind::String, QStringLiteral("x"),
                 0},
        ReadCase{"other case", "\"v\"=\"x\"", RegValue::Kind::String, QStringLiteral("x"), 0},
        ReadCase{"hex(1) with line break", "\"V\"=hex(1):61,0d,0a,62,00", RegValue::Kind::String,
                 QStringLiteral("a\r\nb"), 0},
        ReadCase{"hex(1) over lines", "\"V\"=hex(1):61,\\\r\n  62,00", RegValue::Kind::String,
                 QStringLiteral("ab"), 0},
        ReadCase{"dword", "\"V\"=dword:0000002a", RegValue::Kind::Dword, QString(), 42},
        ReadCase{"dword upper case", "\"V\"=DWORD:FFFFFFFF", RegValue::Kind::Dword, QString(),
                 0xffffffffu},
        ReadCase{"dword short", "\"V\"=dword:7", RegValue::Kind::Dword, QString(), 7},
        ReadCase{"hex(4) is a dword", "\"V\"=hex(4):2a,00,00,80", RegValue::Kind::Dword, QString(),
                 0x8000002au},
        ReadCase{"binary", "\"V\"=hex:01,02", RegValue::Kind::Other, QString(), 0},
        ReadCase{"expand string", "\"V\"=hex(2):25,00", RegValue::Kind::Other, QString(), 0},
        ReadCase{"qword", "\"V\"=hex(b):01,00,00,00,00,00,00,00", RegValue::Kind::Other, QString(),
                 0}),
    [](const auto& info) {
        // Test names may hold letters, digits and underscores only, so "hex(1) with line break"
        // becomes "hex_1__with_line_break". The cast matters because isalnum is undefined for
        // negative char values.
        std::string name = info.param.label;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(RegFile, UnreadableLinesAreReportedAndKept)
{
    // Each line breaks one rule: no value form at all, more digits than 32 bits hold, a missing
    // closing quote, an unknown escape, an unquoted text, a digit that is not hex, and text after
    // the closing quote.
    const QByteArray cases[] = {
        "this is not a value",
        "\"V\"=dword:123456789", // nine digits
        "\"V\"=\"unterminated",  "\"V\"=\"bad \\n escape\"", "\"V\"=text",
        "\"V\"=hex(1):6g,00",    "\"V\"=\"a\" trailing",
    };
    for (const QByteArray& line : cases) {
        // The readable value in front shows that one bad line does not spoil its neighbours.
        const RegDocument doc = RegDocument::parse(withKey("\"Keep\"=dword:00000001\r\n" + line));
        EXPECT_TRUE(doc.isDamaged()) << line.constData();
        EXPECT_EQ(doc.unreadableLines(), QStringList{QString::fromUtf8(line)}) << line.constData();
        EXPECT_EQ(doc.findValue(kKey, QStringLiteral("V")), nullptr) << line.constData();
        ASSERT_NE(doc.findValue(kKey, QStringLiteral("Keep")), nullptr);
        EXPECT_TRUE(doc.serialise().contains(line)) << line.constData();
    }
}

// The section that starts with "[-" and the one without its closing bracket both end the section
// before them. If they were skipped instead, B and C would be taken for values of the first key.
TEST(RegFile, ValuesUnderAnUnknownSectionAreKeptButNotAttributed)
{
    const QByteArray text = "REGEDIT4\r\n\r\n"
                            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Lumet]\r\n"
                            "\"A\"=\"1\"\r\n"
                            "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Lumet]\r\n"
                            "\"B\"=\"2\"\r\n"
                            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Lumet\r\n"
                            "\"C\"=\"3\"\r\n";
    RegDocument doc = RegDocument::parse(text);
    EXPECT_TRUE(doc.isDamaged());
    ASSERT_NE(doc.findValue(kKey, QStringLiteral("A")), nullptr);
    EXPECT_EQ(doc.findValue(kKey, QStringLiteral("B")), nullptr);
    EXPECT_EQ(doc.findValue(kKey, QStringLiteral("C")), nullptr);

    // The new value has to go into the intact section. At the end of the text it would fall under
    // the broken header and be lost to the next reader, which the lookup of D below would show.
    doc.setValue(kKey, RegValue::fromString(QStringLiteral("D"), QStringLiteral("4")));
    const RegDocument again = RegDocument::parse(doc.serialise());
    EXPECT_EQ(again.unreadableLines(), doc.unreadableLines());
    ASSERT_NE(again.findValue(kKey, QStringLiteral("D")), nullptr);
    EXPECT_EQ(again.findValue(kKey, QStringLiteral("B")), nullptr);
}

// Sets an unrelated value and expects the other lines back unchanged, including the line break and
// indent inside the long one.
TEST(RegFile, UnknownTypesSurviveARewriteByteForByte)
{
    const QByteArray binary =
        "\"Blob\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,\\\r\n"
        "  15,16,17\r\n";
    const QByteArray expand = "\"Path\"=hex(2):25,00,48,00,00,00\r\n";
    // A readable number in an unusual spelling. Written anew from its parsed value it would become
    // dword:0000002a, so the original line must be kept for values nobody changed.
    const QByteArray odd = "\"Odd\"=DWORD:2A\r\n";
    RegDocument doc = RegDocument::parse(withKey(binary + expand + odd));
    EXPECT_FALSE(doc.isDamaged());
    doc.setValue(kKey, RegValue::fromString(QStringLiteral("New"), QStringLiteral("x")));
    const QByteArray out = doc.serialise();
    EXPECT_TRUE(out.contains(binary)) << out.constData();
    EXPECT_TRUE(out.contains(expand));
    EXPECT_TRUE(out.contains(odd));
}

TEST(RegFile, ATornHexValueDoesNotSwallowWhatFollows)
{
    // A value left ending in a backslash: appending one after it must not
    // turn the new value into a continuation of the torn one.
    RegDocument doc =
        RegDocument::parse(withKey("\"Good\"=\"1\"\r\n\"Torn\"=hex:zz,\\\r\n\"After\"=\"2\""));
    // The torn line ends in a backslash, but the next line begins a value of its own and is read
    // as such.
    EXPECT_EQ(doc.unreadableLines(), QStringList{QStringLiteral("\"Torn\"=hex:zz,\\")});
    ASSERT_NE(doc.findValue(kKey, QStringLiteral("After")), nullptr);

    // With this value gone the torn line is the last of the section, so the next one set lands
    // directly behind it.
    doc.removeValue(kKey, QStringLiteral("After"));
    doc.setValue(kKey, RegValue::fromString(QStringLiteral("New"), QStringLiteral("3")));
    const QByteArray once = doc.serialise();
    const RegDocument back = RegDocument::parse(once);
    ASSERT_NE(back.findValue(kKey, QStringLiteral("New")), nullptr) << once.constData();
    EXPECT_EQ(back.unreadableLines(), doc.unreadableLines());
    // Parsing and writing again changes nothing more: the first rewrite has already reached a
    // stable form.
    EXPECT_EQ(back.serialise(), once);
}

TEST(RegFile, TextThatCannotStandInQuotesRoundTrips)
{
    // Line breaks and zero characters have no quoted form, so these texts are written as hex(1).
    // The third needs its length of 9 spelled out, as the conversion would otherwise stop at the
    // zero after "nul".
    const QString texts[] = {
        QStringLiteral("line\nbreak"),
        QStringLiteral("cr\rlf\r\n"),
        QString::fromUtf16(u"nul\0after", 9),
        QStringLiteral("\n"),
        QStringLiteral("Gr\u00fc\u00df\n\U0001F600"),
    };
    // In this format the header tells how hex(1) bytes encode text: single bytes under REGEDIT4,
    // UTF-16 under version 5.00. Each text therefore makes the round trip under both.
    for (const bool unicode : {false, true}) {
        for (const QString& text : texts) {
            RegDocument doc =
                RegDocument::parse(unicode ? "Windows Registry Editor Version 5.00\r\n" : "");
            doc.setValue(kKey, RegValue::fromString(QStringLiteral("V"), text));
            const QByteArray out = doc.serialise();
            EXPECT_TRUE(out.contains("\"V\"=hex(1):")) << out.constData();
            const RegDocument back = RegDocument::parse(out);
            EXPECT_FALSE(back.isDamaged());
            const RegValue* value = back.findValue(kKey, QStringLiteral("V"));
            ASSERT_NE(value, nullptr);
            EXPECT_EQ(value->text, text) << (unicode ? "version 5" : "REGEDIT4");
        }
    }
}

TEST(RegFile, KeysAndNamesIgnoreLetterCase)
{
    RegDocument doc = RegDocument::parse(withKey("\"ScreenPlayMode\"=dword:00000001"));
    const QString otherCase = QStringLiteral("hkey_local_machine\\software\\ORVANE\\lumet");
    EXPECT_TRUE(doc.hasKey(otherCase));
    ASSERT_NE(doc.findValue(otherCase, QStringLiteral("SCREENPLAYMODE")), nullptr);

    doc.setValue(otherCase, RegValue::fromDword(QStringLiteral("screenplaymode"), 3));
    const QByteArray out = doc.serialise();
    // Replaced in place, keeping the first spelling; no second section.
    EXPECT_TRUE(out.contains("\"ScreenPlayMode\"=dword:00000003")) << out.constData();
    // A single bracket means a single section: the write under the other spelling found the
    // existing key instead of adding one.
    EXPECT_EQ(out.count("["), 1);
    EXPECT_TRUE(doc.removeValue(otherCase, QStringLiteral("SCREENplayMODE")));
    EXPECT_EQ(doc.findValue(kKey, QStringLiteral("ScreenPlayMode")), nullptr);
}

// Just the full path has a section; its parents are derived from it. Paths must be compared by
// whole parts, since "Orv" is a prefix of "Orvane" as text but no key.
TEST(RegFile, ParentKeysExistThroughTheirChildren)
{
    const RegDocument doc = RegDocument::parse(withKey(""));
    EXPECT_TRUE(doc.hasKey(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE")));
    EXPECT_TRUE(doc.hasKey(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane")));
    EXPECT_FALSE(doc.hasKey(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Orv")));
    EXPECT_FALSE(doc.hasKey(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Lumet\\Sub")));
}

// A rewrite loses data when two lines share a name, as one value remains, or when bytes are not
// UTF-8 and cannot be restored after decoding. An empty file or a missing header costs nothing.
TEST(RegFile, RewritesThatWouldLoseDataAreFlagged)
{
    struct Case
    {
        const char* label;
        QByteArray bytes;
        bool lossy;
    };
    const Case cases[] = {
        {"clean", withKey("\"A\"=\"1\""), false},
        {"empty file", QByteArray(), false},
        {"no header", "[HKEY_CURRENT_USER\\X]\r\n\"A\"=\"1\"\r\n", false},
        {"same name twice", withKey("\"A\"=\"1\"\r\n\"a\"=\"2\""), true},
        {"not UTF-8", withKey("\"A\"=\"\xff\xfe\xfd\""), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RegDocument::parse(c.bytes).rewriteLosesData(), c.lossy) << c.label;

    // The later of two values wins, as on import.
    const RegDocument twice = RegDocument::parse(withKey("\"A\"=\"1\"\r\n\"a\"=\"2\""));
    EXPECT_EQ(twice.findValue(kKey, QStringLiteral("A"))->text, QStringLiteral("2"));
}

// The text mixes "\n", "\r" and "\r\n". Key A has two sections in different letter case, and their
// values X and Z count together as two. The comment line is kept, its line end becoming "\r\n".
TEST(RegFile, ReadsLineEndingsOfAnyKindAndRepeatedSections)
{
    const QByteArray text = "REGEDIT4\n[HKEY_CURRENT_USER\\A]\r\"X\"=\"1\"\r\n"
                            "[HKEY_CURRENT_USER\\B]\n\"Y\"=\"2\"\n"
                            "[hkey_current_user\\a]\n\"Z\"=\"3\"\n; a comment\n";
    const RegDocument doc = RegDocument::parse(text);
    EXPECT_FALSE(doc.isDamaged());
    EXPECT_EQ(doc.values(QStringLiteral("HKEY_CURRENT_USER\\A")).size(), 2);
    EXPECT_TRUE(doc.serialise().contains("; a comment\r\n"));
}

// A key path may not contain an empty part, a line break or a trailing space. A value name may
// hold quotes and backslashes, since these can be escaped, but no line break.
TEST(RegFile, RejectsPathsAndNamesThatCannotBeWritten)
{
    EXPECT_TRUE(
        RegDocument::isValidKeyPath(QStringLiteral("HKEY_CURRENT_USER\\Control Panel\\Desktop")));
    EXPECT_FALSE(RegDocument::isValidKeyPath(QStringLiteral("HKEY_CURRENT_USER\\\\Desktop")));
    EXPECT_FALSE(RegDocument::isValidKeyPath(QStringLiteral("HKEY_CURRENT_USER\\a\nb")));
    EXPECT_FALSE(RegDocument::isValidKeyPath(QStringLiteral("HKEY_CURRENT_USER\\a ")));
    EXPECT_TRUE(RegDocument::isValidValueName(QStringLiteral("a \"quoted\" \\ name")));
    EXPECT_FALSE(RegDocument::isValidValueName(QStringLiteral("a\rb")));
}

} // namespace
