// SPDX-License-Identifier: GPL-3.0-or-later
// Task lines: what the wizard and the options page write comes back unchanged,
// and hand-edited lines read as something harmless.
#include "lumet/tasks/TaskLine.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Holds the text form of a task line to its rules from both directions. Texts are escaped, joined
// with commas and read back by field number, then hand-written lines go straight to the reader to
// pin down what damaged or short input yields. Number and date fields have their own checks,
// because they must tell a readable value from an unreadable one. The cases sit in parameter
// tables whose rows carry a label, and no state is shared between tests.
QString line(const QStringList& written)
{
    return JoinTaskFields(written);
}

// The label ends up in the test's name, so it has to be unique within its table and made of
// letters, digits and underscores.
struct RoundTrip
{
    const char* what;
    QString text;
};

// GoogleTest finds this overload by argument type. Without it a failing row would be printed as
// the raw bytes of the struct.
void PrintTo(const RoundTrip& c, std::ostream* os)
{
    *os << c.what;
}

class TaskTextRoundTrip : public ::testing::TestWithParam<RoundTrip>
{
};

// Each text goes into the Title, Content and HintSound fields of one line,
// between other fields, and must come back from each unchanged.
TEST_P(TaskTextRoundTrip, survivesWritingAndReading)
{
    const QString text = GetParam().text;
    const QString escaped = EscapeTaskText(text);
    // Joining adds no escapes of its own, so each free text must be escaped before it goes in.
    // Counted from 1, the text lands in fields 3, 8 and 9.
    const QString written = line({"1", "5", escaped, "2", "1", "9", "30", escaped, escaped});
    for (int field : {TaskField::Title, TaskField::Content, TaskField::HintSound})
        EXPECT_EQ(ReadTaskField(written, field), text) << "field " << field;
    // The fields around them are not disturbed.
    EXPECT_EQ(ReadTaskField(written, TaskField::Cycle), QStringLiteral("2"));
    // Minute is field 7, between the title and the content. A title comma taken as a separator
    // would shift it: "Call Ann, Bob" would move "30" to field 8.
    EXPECT_EQ(ReadTaskField(written, TaskField::Minute), QStringLiteral("30"));
    // A written line never holds a line break (it is one line of the file).
    EXPECT_FALSE(written.contains(QLatin1Char('\n')) || written.contains(QLatin1Char('\r')));
}

// The path row ends in a backslash on purpose: left unescaped, it would swallow the comma after it
// and join two fields into one.
INSTANTIATE_TEST_SUITE_P(
    Texts, TaskTextRoundTrip,
    ::testing::Values(
        RoundTrip{"title_with_comma", QStringLiteral("Call Ann, Bob")},
        RoundTrip{"path_with_backslashes", QStringLiteral("C:\\Program Files\\a\\\\b\\")},
        RoundTrip{"hint_of_several_lines", QStringLiteral("Call Ann, Bob\r\nBring the plan\r\n")},
        RoundTrip{"tab_and_lone_lf", QStringLiteral("a\tb\nc\rd")},
        RoundTrip{"escape_lookalikes", QStringLiteral("\\n is not a line break, \\, either")},
        RoundTrip{"empty", QString()}, RoundTrip{"non_latin", QStringLiteral("Встреча · 会議 ✓")},
        RoundTrip{"shell_characters", QStringLiteral("/tmp/a b/'q\" ; $(touch x) | y.sh")}),
    caseName<RoundTrip>);

TEST(TaskLine, escapesExactlyTheFiveCharacters)
{
    EXPECT_EQ(EscapeTaskText(QStringLiteral("a,b\\c\r\n\td_e")),
              QStringLiteral("a\\,b\\\\c\\r\\n\\td_e"));
    // The example task of the file format, as one written line.
    const QString hint = QStringLiteral("Call Ann, Bob\r\nBring the plan");
    // The sound "_2" goes in raw, which works because it holds none of the five characters. The
    // comma inside the hint becomes "\," and so differs from the eight commas that separate the
    // nine fields.
    EXPECT_EQ(line({"1", "5", EscapeTaskText(QStringLiteral("Team call")), "2", "1", "9", "30",
                    EscapeTaskText(hint), "_2"}),
              QStringLiteral("1,5,Team call,2,1,9,30,Call Ann\\, Bob\\r\\nBring the plan,_2"));
}

struct Read
{
    const char* what;
    QString line;
    // Counted from 1. The rows for 0 and 10 show that a number outside 1 to 9 reads as empty text,
    // even when the line has a tenth field.
    int field;
    QString expected;
};

void PrintTo(const Read& c, std::ostream* os)
{
    *os << c.what;
}

class TaskFieldRead : public ::testing::TestWithParam<Read>
{
};

TEST_P(TaskFieldRead, readsTheField)
{
    EXPECT_EQ(ReadTaskField(GetParam().line, GetParam().field), GetParam().expected);
}

// An unknown escape loses both its characters, so "a\qb" reads "ab", while a lone backslash at the
// end is just dropped. In the last row field 1 is "a\,\n", so the reader must step over its
// escapes to find "b" as field 2.
INSTANTIATE_TEST_SUITE_P(
    Lines, TaskFieldRead,
    ::testing::Values(Read{"first_field", "1,3,T,1,,7,5,/bin/x,", 1, "1"},
                      Read{"empty_field_between_commas", "1,3,T,1,,7,5,/bin/x,", 5, ""},
                      Read{"last_field_after_last_comma", "1,5,T,1,,7,5,x,_2", 9, "_2"},
                      Read{"field_beyond_last_comma_is_empty", "1,5,T,1,,7,5,x,", 9, ""},
                      Read{"fewer_fields_read_empty", "1,3,T", 6, ""},
                      Read{"empty_line", "", 1, ""},
                      Read{"escaped_comma_does_not_separate", "1,3,a\\,b,4", 4, "4"},
                      Read{"unknown_escape_dropped_whole", "1,3,a\\qb,4", 3, "ab"},
                      Read{"lone_backslash_at_end", "1,3,T,1,,7,5,C:\\", 8, "C:"},
                      Read{"lone_backslash_then_nothing", "1,3,\\", 3, ""},
                      Read{"field_zero", "1,3,T", 0, ""},
                      Read{"field_ten", "1,3,T,1,,7,5,x,y,z", 10, ""},
                      Read{"more_than_nine_fields", "1,3,T,1,,7,5,x,y,z", 9, "y"},
                      Read{"escape_skipped_in_other_field", "a\\,\\n,b", 2, "b"}),
    caseName<Read>);

struct Number
{
    const char* what;
    QString text;
    // No value means the text is not a number. That keeps an empty field apart from a real "0",
    // which matters for hours and minutes, where 0 is valid.
    std::optional<int> expected;
};

void PrintTo(const Number& c, std::ostream* os)
{
    *os << c.what;
}

class TaskNumberRead : public ::testing::TestWithParam<Number>
{
};

TEST_P(TaskNumberRead, readsOnlyDecimalIntegers)
{
    EXPECT_EQ(TaskNumber(GetParam().text), GetParam().expected);
}

// The whole text must be a decimal number, so "7a" is refused rather than read as 7. 99999999999
// does not fit a 32-bit int and must be refused, not wrapped.
INSTANTIATE_TEST_SUITE_P(
    Texts, TaskNumberRead,
    ::testing::Values(Number{"zero", "0", 0}, Number{"hour", "23", 23},
                      Number{"minus_one", "-1", -1}, Number{"empty", "", std::nullopt},
                      Number{"letters", "7a", std::nullopt}, Number{"word", "seven", std::nullopt},
                      Number{"hex", "0x10", std::nullopt}, Number{"fraction", "1.5", std::nullopt},
                      Number{"too_big", "99999999999", std::nullopt}),
    caseName<Number>);

TEST(TaskLine, shortDateReadsBackInTheSystemFormat)
{
    // The whole date is compared, so if the system format writes two-digit years, reading must
    // still arrive at 2031 and not 1931. 29 February covers a leap day.
    for (const QDate date : {QDate(2026, 3, 1), QDate(2031, 12, 31), QDate(2024, 2, 29)}) {
        const QString text = ShortDateText(date);
        EXPECT_FALSE(text.isEmpty());
        EXPECT_EQ(ReadShortDate(text), date) << text.toStdString();
    }
    EXPECT_FALSE(ReadShortDate(QStringLiteral("not a date")).isValid());
    EXPECT_FALSE(ReadShortDate(QString()).isValid());
}

} // namespace
