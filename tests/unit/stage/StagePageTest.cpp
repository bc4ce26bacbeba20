// SPDX-License-Identifier: GPL-3.0-or-later
#include "lumet/stage/StagePage.h"

#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

TEST(StageTemplate, carriesThePageElementsWithCrLfLines)
{
    const QString page = LoadStageTemplate();
    ASSERT_FALSE(page.isEmpty());
    EXPECT_TRUE(page.endsWith(QStringLiteral("\r\n")));
    EXPECT_FALSE(page.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
    for (const char* part : {"background=\"flashbg.jpg\"",
                             "style=\"overflow:hidden\"",
                             "topmargin=\"0\"",
                             "leftmargin=\"0\"",
                             "ID=\"V1\"",
                             "classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\"",
                             "#version=6,0,29,0",
                             "width=\"nWidth\" height=\"nHeight\"",
                             "<param name=\"movie\" value=\"iniflash.swf\">",
                             "<param name=\"quality\" value=\"high\">",
                             "<param name=\"menu\" value=\"false\">",
                             "<param name=\"base\" value=\".\">",
                             "<embed src=\"iniflash.swf\"",
                             "base=\".\"></embed>",
                             "type=\"application/x-shockwave-flash\"",
                             "</embed>",
                             "document.oncontextmenu=Click",
                             "document.onselectstart=Select",
                             "ruffle/ruffle.js",
                             "allowScriptAccess:false",
                             "autoplay:\"on\"",
                             "splashScreen:false",
                             "contextMenu:\"off\"",
                             "letterbox:\"off\""})
        EXPECT_TRUE(page.contains(QLatin1String(part))) << part;
    // The player reads the window mode case-sensitively.
    EXPECT_EQ(page.count(QStringLiteral("\"transparent\"")), 3);
    // The param order of the object.
    const auto at = [&](const char* s) { return page.indexOf(QLatin1String(s)); };
    EXPECT_LT(at("name=\"movie\""), at("name=\"quality\""));
    EXPECT_LT(at("name=\"quality\""), at("name=\"wmode\""));
    EXPECT_LT(at("name=\"wmode\""), at("name=\"menu\""));
    EXPECT_LT(at("name=\"menu\""), at("<embed"));
}

TEST(StagePage, placeholdersAreFilledWithUrlsAndTheSize)
{
    const QString page =
        FillStagePage(LoadStageTemplate(), QStringLiteral("/run/user/1000/_bg.tmp"),
                      QStringLiteral("/opt/lumet/Lumets/default.swf"), 160, 180);
    EXPECT_TRUE(page.contains(QStringLiteral("background=\"file:///run/user/1000/_bg.tmp\"")));
    // The movie goes in twice, as the value of the movie param and as the src of the embed, so
    // filling only the first occurrence would fail here.
    EXPECT_EQ(page.count(QStringLiteral("file:///opt/lumet/Lumets/default.swf")), 2);
    EXPECT_EQ(page.count(QStringLiteral("width=\"160\" height=\"180\"")), 2);
    for (const char* marker : {"flashbg.jpg", "iniflash.swf", "nWidth", "nHeight"})
        EXPECT_FALSE(page.contains(QLatin1String(marker))) << marker;
}

// Names that would end the attribute, start markup, cut the URL short or
// be taken for an escape if they went in as they are.
struct NameCase
{
    // Becomes the suffix of the test's name, so it must be unique among the cases and hold only
    // letters, digits or underscores.
    const char* name;
    // Read as UTF-8 by the test, which matters for the nonAscii case.
    const char* file;
};

// GoogleTest finds this through the argument's namespace and prints the case by name instead of
// dumping the bytes of the struct.
void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.name;
}

class StagePageNames : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(StagePageNames, fileNameStaysInsideItsAttributeAndNamesTheSameFile)
{
    const QString movie = QStringLiteral("/tmp/lumets/") + QString::fromUtf8(GetParam().file);
    // A one-line template lets the pattern below account for the whole result. It has no place for
    // the backdrop or the height, so only the movie and the width 1 show up.
    const QString page = FillStagePage(QStringLiteral("<embed src=\"iniflash.swf\" x=\"nWidth\">"),
                                       QStringLiteral("/tmp/_bg.tmp"), movie, 1, 2);
    // The anchors and the excluded quote and angle brackets make the match fail as soon as a name
    // closes the attribute or adds markup.
    const QRegularExpression embed(QStringLiteral("^<embed src=\"([^\"<>]*)\" x=\"1\">$"));
    const auto match = embed.match(page);
    ASSERT_TRUE(match.hasMatch()) << page.toStdString();
    // Undo the HTML escaping (only &...; forms appear), then the URL's.
    QString url = match.captured(1);
    EXPECT_FALSE(url.contains(QLatin1Char('\'')));
    url.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    url.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    url.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    url.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    // The ampersand comes last. Undone first, an escaped &amp;lt; would turn into &lt; and then
    // wrongly into an angle bracket.
    url.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    // Strict mode rejects a stray percent sign, which the tolerant default would quietly repair.
    const QUrl parsed(url, QUrl::StrictMode);
    ASSERT_TRUE(parsed.isValid()) << url.toStdString();
    // An unencoded no#1.swf would leave the path at "no" and put 1.swf in the fragment; what?.swf
    // would lose its end to the query in the same way.
    EXPECT_TRUE(parsed.fragment().isEmpty());
    EXPECT_TRUE(parsed.query().isEmpty());
    // toLocalFile decodes the percent escapes, so "100%25 done%.swf" comes back unchanged only if
    // its own percent signs were encoded too.
    EXPECT_EQ(parsed.toLocalFile(), movie);
}

INSTANTIATE_TEST_SUITE_P(
    Names, StagePageNames,
    ::testing::Values(NameCase{"quote", "say \"hi\".swf"}, NameCase{"hash", "no#1.swf"},
                      NameCase{"percent", "100%25 done%.swf"},
                      NameCase{"markup", "a\"><script>alert(1)</script>.swf"},
                      NameCase{"apostrophe", "it's.swf"}, NameCase{"ampersand", "a&amp;b.swf"},
                      NameCase{"question", "what?.swf"}, NameCase{"spaces", "my  lumet .swf"},
                      NameCase{"nonAscii", "Grüße 日本.swf"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StagePage, valuesAreNeverTakenForPlaceholders)
{
    // Filled one after another, the movie's name would be changed by the
    // size, and the backdrop's by the movie.
    const QString page = FillStagePage(
        QStringLiteral("[flashbg.jpg][iniflash.swf][nWidth][nHeight]"),
        QStringLiteral("/tmp/iniflash.swf"), QStringLiteral("/tmp/nWidth nHeight.swf"), 3, 4);
    // Both paths contain placeholder names and keep them; only the space is encoded, as %20. The
    // brackets show where each value starts and ends.
    EXPECT_EQ(page,
              QStringLiteral("[file:///tmp/iniflash.swf][file:///tmp/nWidth%20nHeight.swf][3][4]"));
}

} // namespace
