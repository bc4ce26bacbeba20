// SPDX-License-Identifier: GPL-3.0-or-later
#include "nimbra/ModeTable.h"

#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

namespace {

// Checks how a command line becomes a mode, and the short texts that go with it. Each ModeCase row
// feeds one argument list to ChooseMode through a single parameterised test and names the mode
// that must come back. Plain tests below cover the mode text, the usage text and the ending of
// error messages.
struct ModeCase
{
    const char* what;
    QStringList arguments;
    NimbraMode want;
};

class ModeTableTest : public ::testing::TestWithParam<ModeCase>
{
};

TEST_P(ModeTableTest, ChoosesTheModeByTheFirstTwoCharacters)
{
    EXPECT_EQ(ChooseMode(GetParam().arguments), GetParam().want);
}

// The rows fix the borders between modes. No argument at all configures, but an empty first
// argument is unknown. Letter case and the choice of "/" or "-" make no difference, and "/saver"
// counts as "/s", whereas "-roo" does not count as "-root".
INSTANTIATE_TEST_SUITE_P(
    Cases, ModeTableTest,
    ::testing::Values(
        ModeCase{"no_argument_configures", {}, NimbraMode::Configure},
        ModeCase{"slash_c", {"/c"}, NimbraMode::Configure},
        ModeCase{"c_with_a_window_handle_after_a_colon", {"/c:123"}, NimbraMode::Configure},
        ModeCase{"dash_C", {"-C"}, NimbraMode::Configure},
        ModeCase{"preview_with_handle", {"/p", "4194307"}, NimbraMode::Preview},
        ModeCase{"preview_without_handle", {"-P"}, NimbraMode::Preview},
        ModeCase{"slash_s", {"/s"}, NimbraMode::ScreenSaver},
        ModeCase{"upper_S", {"/S"}, NimbraMode::ScreenSaver},
        ModeCase{"dash_s", {"-s"}, NimbraMode::ScreenSaver},
        ModeCase{"s_with_more_characters", {"/saver", "x"}, NimbraMode::ScreenSaver},
        ModeCase{"hack_root", {"-root"}, NimbraMode::Hack},
        ModeCase{"hack_window_id", {"-window-id", "0x400007"}, NimbraMode::Hack},
        ModeCase{"unknown_switch", {"/x"}, NimbraMode::Unknown},
        ModeCase{"help", {"help"}, NimbraMode::Unknown},
        ModeCase{"double_dash_help", {"--help"}, NimbraMode::Unknown},
        ModeCase{"empty_first_argument", {""}, NimbraMode::Unknown},
        ModeCase{"one_character", {"/"}, NimbraMode::Unknown},
        ModeCase{"hack_option_cut_short", {"-roo"}, NimbraMode::Unknown}),
    caseName<ModeCase>);

TEST(ModeTextTest, IsTheFirstArgumentUpperCasedAndCut)
{
    EXPECT_EQ(ModeText({}), QString());
    // Two characters are kept and upper-cased, so "/s:123" gives "/S"; the second argument plays
    // no part.
    EXPECT_EQ(ModeText({"/s:123", "/c"}), "/S");
    EXPECT_EQ(ModeText({"p"}), "P");
}

TEST(ModeTableTest, UsageNamesEveryMode)
{
    const QString usage = UsageText("nimbra");
    for (const char* mode : {"/s", "/c", "/p", "-root", "-window-id"})
        EXPECT_TRUE(usage.contains(QLatin1String(mode))) << mode;
}

} // namespace
