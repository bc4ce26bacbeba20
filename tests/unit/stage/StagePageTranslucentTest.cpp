// SPDX-License-Identifier: GPL-3.0-or-later
// The page of a translucent stage: the template with no backdrop.
#include "lumet/stage/StagePage.h"

#include <gtest/gtest.h>

namespace {

TEST(TranslucentStagePage, templateLosesItsBackdropAndKeepsTheMovie)
{
    // The movie's name has a space and quotes, so the URL check further down also covers the
    // encoding: they become %20 and %22.
    const QString page = FillTranslucentStagePage(LoadStageTemplate(),
                                                  QStringLiteral("/m/my \"one\".swf"), 160, 180);
    EXPECT_FALSE(page.contains(QStringLiteral("flashbg"))) << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("background=\""))) << page.toStdString();
    // The page's own background gives way, wherever the template sets one.
    const qsizetype style = page.indexOf(
        QStringLiteral("<style>html,body{background:transparent none !important;}</style>"));
    // This has to stop the test, because the -1 of a missing style element would pass the
    // comparison with the position of the head's end.
    ASSERT_GE(style, 0);
    EXPECT_LT(style, page.indexOf(QStringLiteral("</head>")));
    EXPECT_GT(style, page.lastIndexOf(QStringLiteral("<script"), style));
    // Everything else as in the copied-backdrop page.
    EXPECT_EQ(page.count(QStringLiteral("file:///m/my%20%22one%22.swf")), 2);
    EXPECT_TRUE(page.contains(QStringLiteral("width=\"160\" height=\"180\"")));
    // The window mode is checked in both notations, as an attribute with an equals sign and as a
    // script setting with a colon.
    EXPECT_TRUE(page.contains(QStringLiteral("wmode=\"transparent\"")));
    EXPECT_TRUE(page.contains(QStringLiteral("wmode:\"transparent\"")));
    EXPECT_TRUE(page.contains(QStringLiteral("style=\"overflow:hidden\"")));
}

struct BackdropSpelling
{
    const char* name;
    // The complete opening body tag. Each row gives it the id "b", which has to survive the
    // removal.
    const char* body;
};

class TranslucentStagePageSpelling : public ::testing::TestWithParam<BackdropSpelling>
{
};

// However the template spells the body's backdrop, none is left, and the
// rest of the body stays.
TEST_P(TranslucentStagePageSpelling, removesTheBackdropAttribute)
{
    const QString templateText = QStringLiteral("<html><head></head>") +
                                 QLatin1String(GetParam().body) +
                                 QStringLiteral("<embed src=\"iniflash.swf\"></body></html>");
    // The size 1 x 2 has no placeholder in this template and does not affect the result.
    const QString page = FillTranslucentStagePage(templateText, QStringLiteral("/a.swf"), 1, 2);
    // Case is ignored so that a leftover BACKGROUND from the upperCase row is noticed too. The
    // transparent style rule writes background with a colon, so it does not trip the search for
    // the equals sign.
    EXPECT_FALSE(page.contains(QStringLiteral("flashbg"), Qt::CaseInsensitive));
    EXPECT_FALSE(page.contains(QStringLiteral("background="), Qt::CaseInsensitive));
    // A space may remain before the closing bracket when the attribute stood last, as in the
    // unquoted row. Where it stood first, exactly one space must be left before the id.
    EXPECT_TRUE(page.contains(QStringLiteral("<body id=\"b\">")) ||
                page.contains(QStringLiteral("<body id=\"b\" >")))
        << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("src=\"file:///a.swf\"")));
}

// The rows vary the attribute's place before or after the id, its quotes, its case and the spaces
// around the equals sign. Without quotes, the value ends at the space.
INSTANTIATE_TEST_SUITE_P(
    Rows, TranslucentStagePageSpelling,
    ::testing::Values(BackdropSpelling{"doubleQuoted",
                                       "<body background=\"flashbg.jpg\" id=\"b\">"},
                      BackdropSpelling{"singleQuoted", "<body id=\"b\" background='flashbg.jpg'>"},
                      BackdropSpelling{"upperCase", "<body BACKGROUND = \"flashbg.jpg\" id=\"b\">"},
                      BackdropSpelling{"unquoted", "<body id=\"b\" background=flashbg.jpg >"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
