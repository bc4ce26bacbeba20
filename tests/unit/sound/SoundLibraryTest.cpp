// SPDX-License-Identifier: GPL-3.0-or-later
// The sound library's call site: load by name, look up, call, unload; the two
// plain messages when the library or an entry point is missing.
#include "SoundLibrary.h"
#include "FakeSound.h"
#include "platform/fake/FakeMessageBox.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// The exact text the user sees. It says Sound.dll although the file loaded is libSound.so, so the
// two names must not be brought into line without changing these tests.
const QString kLoadFailed = QStringLiteral("Failed to load 'Sound.dll'.");
const QString kNoEntry = QStringLiteral("Failed to get the address of function.");

// SetUp installs no library on purpose: the bare loader is the missing-library case, and a test
// that needs the library installs it itself.
class SoundLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override { fakesound::log().clear(); }

    FakeLibraryLoader loader;
    FakeMessageBox messages;
    // Built from the loader and the message box, so it has to stay below them.
    SoundLibrary library{loader, messages};
};

// One call with the log line it should cause. entry names the symbol the call looks up; it serves
// both to check the look-up and to take the symbol away.
struct CallCase
{
    const char* name;
    const char* entry;
    std::function<void(SoundLibrary&)> call;
    QString expected;
};

void PrintTo(const CallCase& c, std::ostream* os)
{
    *os << c.name;
}

class SoundLibraryCallTest : public SoundLibraryTest, public ::testing::WithParamInterface<CallCase>
{
};

// Every row runs through all three tests below: library present, library missing, entry point
// missing. The wave row has a non-ASCII letter and a space in its path, which must arrive whole.
const CallCase kCalls[] = {
    {"ding", "PlayDing", [](SoundLibrary& l) { l.playDing(2, 12); }, "PlayDing 2 12"},
    // Indices go through unchecked: the library decides what -1 means.
    {"dingMinusOne", "PlayDing", [](SoundLibrary& l) { l.playDing(-1, 1); }, "PlayDing -1 1"},
    {"ring", "PlayRing", [](SoundLibrary& l) { l.playRing(12); }, "PlayRing 12"},
    {"ringMinusOne", "PlayRing", [](SoundLibrary& l) { l.playRing(-1); }, "PlayRing -1"},
    {"waveUtf8Path", "PlayWave",
     [](SoundLibrary& l) { l.playWave(QStringLiteral("/tmp/Glöckchen 1.wav")); },
     "PlayWave /tmp/Glöckchen 1.wav"},
};

TEST_P(SoundLibraryCallTest, LoadsCallsAndUnloadsAroundEveryCall)
{
    fakesound::installSoundLibrary(loader);
    GetParam().call(library);
    // The second call shows that nothing is kept between calls: neither the handle nor the address
    // may be reused.
    GetParam().call(library);

    const QString resolve = QStringLiteral("resolve libSound.so.%1").arg(GetParam().entry);
    const QStringList once{"load libSound.so", resolve, "unload libSound.so"};
    // Comparing the whole list proves the order too: load, look up, unload, and then all three
    // again.
    EXPECT_EQ(loader.log, once + once);
    EXPECT_EQ(fakesound::log(), QStringList({GetParam().expected, GetParam().expected}));
    EXPECT_EQ(loader.openHandles, 0);
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_P(SoundLibraryCallTest, MissingLibraryShowsTheLoadMessageAndUnloadsTheEmptyHandle)
{
    // Nothing has been installed in the loader, so the load fails.
    GetParam().call(library);

    EXPECT_EQ(messages.shown, QStringList{kLoadFailed});
    // The unload step runs after a failed load as well, with the empty handle. No look-up is tried
    // in between.
    EXPECT_EQ(loader.log, QStringList({"load libSound.so failed", "unload <empty>"}));
    EXPECT_TRUE(fakesound::log().isEmpty());
}

TEST_P(SoundLibraryCallTest, MissingEntryPointShowsTheAddressMessageAndCallsNothing)
{
    fakesound::installSoundLibrary(loader);
    // Takes away only the symbol under test, so the library still loads and the look-up is the
    // step that fails.
    loader.add(QStringLiteral("libSound.so")).symbols.remove(GetParam().entry);
    GetParam().call(library);

    EXPECT_EQ(messages.shown, QStringList{kNoEntry});
    EXPECT_TRUE(fakesound::log().isEmpty());
    // The library has to be released even though the call was never made.
    EXPECT_EQ(loader.openHandles, 0);
}

INSTANTIATE_TEST_SUITE_P(Entries, SoundLibraryCallTest, ::testing::ValuesIn(kCalls),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundLibraryTest, NameListsKeepTheLibrarysOrder)
{
    fakesound::installSoundLibrary(loader);
    // The lists are compared in order because a position in them is the index that playDing and
    // playRing take.
    EXPECT_EQ(library.dingNames(), fakesound::dingNames());
    EXPECT_EQ(library.ringNames(), fakesound::ringNames());
    EXPECT_EQ(loader.openHandles, 0);
}

TEST_F(SoundLibraryTest, NameListsOfTheOptionsDialogLoadOnceAndReportEachMissingList)
{
    struct Case
    {
        bool library;
        bool dingEntry;
        bool ringEntry;
        QStringList messages;
        int loads;
    };
    // With the library there, each missing entry point brings its own message, so two missing ones
    // give two. A missing library stops both lists at once and gives a single message.
    const Case cases[] = {
        {true, true, true, {}, 1},
        {true, false, true, {kNoEntry}, 1},
        {true, true, false, {kNoEntry}, 1},
        {true, false, false, {kNoEntry, kNoEntry}, 1},
        {false, true, true, {kLoadFailed}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "library " << c.library << " ding " << c.dingEntry
                                          << " ring " << c.ringEntry);
        // Fresh fakes for each row, so messages, loads and open handles are counted from zero.
        FakeLibraryLoader caseLoader;
        FakeMessageBox caseMessages;
        SoundLibrary caseLibrary(caseLoader, caseMessages);
        if (c.library) {
            fakesound::installSoundLibrary(caseLoader);
            auto& symbols = caseLoader.add(QStringLiteral("libSound.so")).symbols;
            if (!c.dingEntry)
                symbols.remove("GetDingNameList");
            if (!c.ringEntry)
                symbols.remove("GetRingNameList");
        }
        QStringList dings;
        QStringList rings;
        caseLibrary.nameLists(dings, rings);

        EXPECT_EQ(caseMessages.shown, c.messages);
        // A list whose entry point is missing stays empty, while the other is still filled.
        EXPECT_EQ(dings, c.library && c.dingEntry ? fakesound::dingNames() : QStringList());
        EXPECT_EQ(rings, c.library && c.ringEntry ? fakesound::ringNames() : QStringList());
        // Counts log entries by their first word. "unload ..." does not start with "load ", so the
        // two counts stay apart, and "load libSound.so failed" still counts as one load.
        const auto starting = [&](const char* prefix) {
            return std::count_if(
                caseLoader.log.begin(), caseLoader.log.end(),
                [&](const QString& e) { return e.startsWith(QLatin1String(prefix)); });
        };
        EXPECT_EQ(starting("load "), c.loads);
        // Holds for the missing library too, where the entry is "unload <empty>".
        EXPECT_EQ(starting("unload "), 1);
        EXPECT_EQ(caseLoader.openHandles, 0);
    }
}

} // namespace
