// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/TextListFile.h"
#include "shared/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/CaseName.h"

#include <csignal>
#include <sys/resource.h>

namespace {

// Checks the list file format byte for byte, and what saving does to the file it replaces.
// readBytes and writeBytes go straight to the disk, so expected bytes do not depend on the code
// under test. Read cases run through splitTextList and again through LoadTextList on a real file;
// write cases compare the raw bytes and then load them back. The other tests cover open and create
// errors, links and permissions, and a write that fails part-way. A file that cannot be opened
// reads as a marker text, which differs from the contents expected here.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

// The file is closed when the QFile goes out of scope, so buffered bytes are on disk before the
// caller reads them. A failed ASSERT returns from this helper alone.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

struct ReadCase
{
    const char* what;
    QByteArray bytes;
    QStringList lines;
};

class TextListRead : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(TextListRead, SplitsLikeTheFileFormat)
{
    const ReadCase& c = GetParam();
    EXPECT_EQ(splitTextList(c.bytes), c.lines) << c.what;

    // The same through a real file.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("list.lit"));
    writeBytes(path, c.bytes);
    EXPECT_EQ(LoadTextList(path), c.lines) << c.what;
}

// Used by the read and the round-trip suites to show that a line of 200,000 characters is neither
// cut nor split.
const QString longLine(200000, QLatin1Char('x'));

// A break ends a line and does not start another, so "\r\n" is one empty entry and an empty file
// has none. CR LF counts once, but LF CR counts twice and leaves an empty entry between. Data with
// a NUL needs an explicit length, since the constructor would otherwise stop at the NUL. The
// literals after a byte-order mark are split because a hex escape would take a following "a" or
// "b" as another digit. A broken UTF-8 lead byte must not swallow the CR behind it.
INSTANTIATE_TEST_SUITE_P(
    Bytes, TextListRead,
    ::testing::Values(
        ReadCase{"empty file", QByteArray(), {}},
        ReadCase{"CR LF breaks", "/a.swf\r\n/b.swf\r\n", {"/a.swf", "/b.swf"}},
        ReadCase{"LF only", "/a.swf\n/b.swf\n", {"/a.swf", "/b.swf"}},
        ReadCase{"CR only", "/a.swf\r/b.swf\r", {"/a.swf", "/b.swf"}},
        ReadCase{"no final break", "/a.swf\r\n/b.swf", {"/a.swf", "/b.swf"}},
        ReadCase{"LF CR is two breaks", "a\n\rb", {"a", "", "b"}},
        ReadCase{"empty lines are entries", "\r\n\r\na\r\n\r\n", {"", "", "a", ""}},
        ReadCase{"a lone break is one empty entry", "\r\n", {""}},
        ReadCase{"NUL ends the text", QByteArray("a\r\nb\0c\r\nd\r\n", 11), {"a", "b"}},
        ReadCase{"NUL first", QByteArray("\0a\r\n", 4), {}},
        ReadCase{"byte-order mark dropped", "\xEF\xBB\xBF/a.swf\r\n", {"/a.swf"}},
        ReadCase{"only the file's mark is dropped",
                 "\xEF\xBB\xBF\xEF\xBB\xBF"
                 "a\r\n\xEF\xBB\xBF"
                 "b",
                 {QStringLiteral(u"\uFEFFa"), QStringLiteral(u"\uFEFFb")}},
        ReadCase{"invalid UTF-8 before a break",
                 "\xC3\r\n\xFF",
                 {QStringLiteral(u"\uFFFD"), QStringLiteral(u"\uFFFD")}},
        ReadCase{"UTF-8 text",
                 "/m\xC3\xBCsic/\xE6\x97\xA5.swf\r\n",
                 {QStringLiteral(u"/m\u00FCsic/\u65E5.swf")}},
        ReadCase{"very long line", longLine.toUtf8() + "\r\nshort", {longLine, "short"}}),
    caseName<ReadCase>);

struct RoundTripCase
{
    const char* what;
    QStringList lines;
};

class TextListRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

TEST_P(TextListRoundTrip, WritesCrLfAfterEveryLineAndReadsItBack)
{
    const QStringList& lines = GetParam().lines;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("ScreenSaver.lit"));

    SaveTextList(path, lines);

    QByteArray expected;
    // The last line gets its break too. That keeps an empty list (no bytes) apart from a list with
    // one empty line (two bytes).
    for (const QString& line : lines)
        expected += line.toUtf8() + "\r\n";
    EXPECT_EQ(readBytes(path), expected);
    EXPECT_EQ(LoadTextList(path), lines);
}

// The byte-order mark stands on the second line because reading drops one at the start of the
// file, so on the first line it would not come back.
INSTANTIATE_TEST_SUITE_P(
    Lists, TextListRoundTrip,
    ::testing::Values(
        RoundTripCase{"no lines", {}}, RoundTripCase{"one empty line", {QString()}},
        RoundTripCase{"two empty lines", {"", ""}}, RoundTripCase{"one path", {"/movies/a.swf"}},
        RoundTripCase{"an empty line between paths", {"/movies/a.swf", "", "/other/b c,d.SWF"}},
        RoundTripCase{"a later line starting with a byte-order mark",
                      {"a", QStringLiteral(u"\uFEFFb")}},
        RoundTripCase{"non-ASCII and a very long line",
                      {QStringLiteral(u"/\u00E9t\u00E9/\u65E5\u672C.swf"), longLine}}),
    caseName<RoundTripCase>);

TEST(TextListFile, EmptyListGivesZeroLengthFileReplacingOldOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tasks.lit"));
    // Old content must be there first, or a size of 0 would not show that it was replaced.
    writeBytes(path, "old\r\nlines\r\n");

    SaveTextList(path, {});

    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(QFileInfo(path).size(), 0);
}

// A list the user keeps elsewhere through a link, or with narrower rights,
// stays that way after a save.
TEST(TextListFile, SaveKeepsLinkAndPermissionsOfTheFileItReplaces)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("real.lit"));
    const QString link = dir.filePath(QStringLiteral("ScreenSaver.lit"));
    writeBytes(target, "old\r\n");
    const auto rights = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(target, rights));
    ASSERT_TRUE(QFile::link(target, link));

    SaveTextList(link, {QStringLiteral("new")});

    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // Read through the target's own name, which shows that the save went through the link into the
    // real file.
    EXPECT_EQ(readBytes(target), QByteArray("new\r\n"));
    // On Unix, QFile also reports what the current user may do as ReadUser and WriteUser. Those
    // flags are not in rights, so they are masked out before comparing.
    EXPECT_EQ(QFile::permissions(target) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              rights);
}

TEST(TextListFile, WritesNoByteOrderMark)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.lit"));
    SaveTextList(path, {QStringLiteral(u"\u00E4.swf")});
    EXPECT_EQ(readBytes(path), QByteArray("\xC3\xA4.swf\r\n"));
}

TEST(TextListFile, MissingFileRaisesOpenErrorWithPath)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ScreenSaver.lit"));
    try {
        LoadTextList(path);
        // Reached only when nothing was thrown. A try block is used instead of EXPECT_THROW
        // because the message is checked as well.
        FAIL() << "no error";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot open file ") + path);
    }
}

TEST(TextListFile, FolderInPlaceOfFileRaisesOpenError)
{
    QTemporaryDir dir;
    // A folder exists but has no text to read; it must give an error, not an empty list.
    EXPECT_THROW(LoadTextList(dir.path()), EFOpenError);
}

TEST(TextListFile, UnwritablePlaceRaisesCreateErrorWithPath)
{
    QTemporaryDir dir;
    // None of the parent folders exist, and saving is expected to fail, not to create them.
    const QString path = dir.filePath(QStringLiteral("no/such/folder/list.lit"));
    try {
        SaveTextList(path, {QStringLiteral("a")});
        FAIL() << "no error";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot create file ") + path);
    }
    // A folder where the file should be is not replaced by the list.
    EXPECT_THROW(SaveTextList(dir.path(), {QStringLiteral("a")}), EFCreateError);
    EXPECT_TRUE(QFileInfo(dir.path()).isDir());
}

// A write that fails half-way (disk full, quota) must leave the old list.
TEST(TextListFile, FailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ScreenSaver.lit"));
    const QByteArray old = "/keep/me.swf\r\n";
    writeBytes(path, old);

    // A file size limit makes the write fail like a full disk does.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write return an error that the code can handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered; with the hard limit untouched, an ordinary process may raise
    // it again. The old list has 14 bytes and fits into 64, while the new one needs 4098.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    // The result is kept in a flag and checked after the limit is restored, because the limit
    // holds for the whole process, including test output sent to a file.
    bool threw = false;
    try {
        SaveTextList(path, {QString(4096, QLatin1Char('z'))});
    } catch (const EFCreateError&) {
        threw = true;
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(threw);
    EXPECT_EQ(readBytes(path), old);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("ScreenSaver.lit")});
}

} // namespace
