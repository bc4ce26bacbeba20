// SPDX-License-Identifier: GPL-3.0-or-later
// The Chromium switches the stage view adds to the user's own.
#include "platform/web/WebEngineEnvironment.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {

// Feeds a table of switch strings to withDisabledChromiumFeature, always with the feature name
// Audio, and compares the whole result. Each row becomes one test, named through caseName. The
// comparison is byte for byte, so the order and spacing of the switches count too: two blanks
// between them come out as one.
struct FeatureCase
{
    const char* what;
    const char* flags;
    const char* expected;
};

class DisabledFeature : public ::testing::TestWithParam<FeatureCase>
{
};

TEST_P(DisabledFeature, joinsTheOneListChromiumReads)
{
    const FeatureCase& c = GetParam();
    EXPECT_EQ(withDisabledChromiumFeature(c.flags, "Audio"), QByteArray(c.expected));
}

// In the extended row A,B turns into A,B,Audio in place, so --disable-gpu stays behind it. An
// empty list must gain no leading comma, and names have to be compared whole, or AudioX would pass
// for Audio and the feature would not be added.
INSTANTIATE_TEST_SUITE_P(
    Flags, DisabledFeature,
    ::testing::Values(FeatureCase{"none", "", "--disable-features=Audio"},
                      FeatureCase{"other switches kept", "--disable-gpu  --v=1",
                                  "--disable-gpu --v=1 --disable-features=Audio"},
                      // A second --disable-features would hide the user's.
                      FeatureCase{"user list extended", "--disable-features=A,B --disable-gpu",
                                  "--disable-features=A,B,Audio --disable-gpu"},
                      FeatureCase{"only the last of two lists counts",
                                  "--disable-features=A --disable-features=B",
                                  "--disable-features=A --disable-features=B,Audio"},
                      FeatureCase{"empty list", "--disable-features=", "--disable-features=Audio"},
                      FeatureCase{"already there", "--disable-features=Audio,B",
                                  "--disable-features=Audio,B"},
                      FeatureCase{"a longer name is another feature", "--disable-features=AudioX",
                                  "--disable-features=AudioX,Audio"},
                      FeatureCase{"enabled list untouched", "--enable-features=Audio",
                                  "--enable-features=Audio --disable-features=Audio"}),
    caseName<FeatureCase>);

struct JavaScriptCase
{
    const char* what;
    const char* ours;
    const char* flags;
    const char* expected;
};

class JavaScriptFlag : public ::testing::TestWithParam<JavaScriptCase>
{
};

TEST_P(JavaScriptFlag, comesBeforeTheUsersOwnInTheOneSwitchChromiumReads)
{
    const JavaScriptCase& c = GetParam();
    EXPECT_EQ(withJavaScriptFlag(c.flags, c.ours), QByteArray(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Flags, JavaScriptFlag,
    ::testing::Values(
        JavaScriptCase{"none", "--ours", "", "--js-flags=--ours"},
        JavaScriptCase{"other switches kept", "--ours", "--disable-gpu  --v=1",
                       "--disable-gpu --v=1 --js-flags=--ours"},
        // A later flag of the user's overrides ours.
        JavaScriptCase{"user flag after ours", "--ours", "--js-flags=--no-ours --disable-gpu",
                       "--js-flags=\"--ours --no-ours\" --disable-gpu"},
        JavaScriptCase{"quoted user flags stay one switch", "--ours",
                       "--js-flags=\"--a --b=1\" --disable-features=X",
                       "--js-flags=\"--ours --a --b=1\" --disable-features=X"},
        JavaScriptCase{"only the last switch counts", "--ours", "--js-flags=--a --js-flags=--b",
                       "--js-flags=--a --js-flags=\"--ours --b\""},
        JavaScriptCase{"empty switch", "--ours", "--js-flags=", "--js-flags=\"--ours\""},
        // A value with a space stays one switch only when quoted: the engine
        // splits its flags variable at spaces outside quotes.
        JavaScriptCase{"several of ours", "--ours --also", "", "--js-flags=\"--ours --also\""},
        JavaScriptCase{"user flag after several of ours", "--ours --also", "--js-flags=--no-also",
                       "--js-flags=\"--ours --also --no-also\""}),
    caseName<JavaScriptCase>);

} // namespace
