// SPDX-License-Identifier: GPL-3.0-or-later
// Hosting the two music plug-ins: the start-up and close steps, and what is
// left out when a piece is missing.
#include "MusicPlayer.h"
#include "FakeSound.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace {

using fakesound::plugins;

// Works on fake plug-ins, whose log records the module calls while the loader's own log records
// loads, look-ups and unloads. No decoder or audio device is involved.
class MusicPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fakesound::log().clear();
        // Repeated for each test, since some tests change the module records that plugins() hands
        // out.
        fakesound::installPlugins(loader);
    }

    FakeLibraryLoader loader;
};

TEST_F(MusicPlayerTest, StartUpFillsTheRecordsThenInitsOutputBeforeInput)
{
    MusicPlayer player(loader);
    // The window number is arbitrary; it only has to turn up unchanged in both records.
    ASSERT_TRUE(player.load(0x5a00017));

    const Out_Module& out = plugins().out;
    EXPECT_STREQ(out.description, "Player");
    EXPECT_EQ(out.hDllInstance, player.inputLibrary()); // the input library's, not its own
    // Without this the check above would prove little, since the two handles could be the same.
    EXPECT_NE(out.hDllInstance, player.outputLibrary());
    EXPECT_EQ(out.hMainWindow, 0x5a00017u);
    EXPECT_EQ(out.id, 32);
    EXPECT_EQ(out.version, 100);

    const In_Module& in = plugins().in;
    EXPECT_EQ(in.outMod, &plugins().out);
    EXPECT_EQ(in.hMainWindow, out.hMainWindow);
    EXPECT_EQ(in.hDllInstance, out.hDllInstance);
    EXPECT_TRUE(plugins().inInitSawHost);

    // Both libraries are loaded before any entry point is looked up, input first each time. A
    // failure to load either one therefore shows before any plug-in code is called.
    EXPECT_EQ(loader.log, QStringList({"load in_mp3.so", "load out_wave.so",
                                       "resolve in_mp3.so.winampGetInModule2",
                                       "resolve out_wave.so.winampGetOutModule"}));
    // The output comes up first because the input module is handed that output and may use it as
    // soon as it starts.
    EXPECT_EQ(fakesound::log(),
              QStringList({"winampGetInModule2", "winampGetOutModule", "out.Init", "in.Init"}));
}

TEST_F(MusicPlayerTest, StubsDoNothingAndReportNothingActive)
{
    MusicPlayer player(loader);
    ASSERT_TRUE(player.load(0));
    In_Module& in = plugins().in;
    // Real arguments with known values, so that a stub writing through one of its pointers shows
    // in the checks at the end.
    short samples[4] = {1, 2, 3, 4};
    char eq[10] = {};
    int spec = 7;
    int wave = 7;

    // Called through the record, the way a plug-in would. An entry that load() left null would
    // crash here.
    in.SAVSAInit(100, 44100);
    in.SAAddPCMData(samples, 1, 16, 0);
    in.SAAdd(samples, 0, 0);
    in.VSAAddPCMData(samples, 1, 16, 0);
    in.VSAAdd(samples, 0);
    in.VSASetInfo(44100, 1);
    in.EQSet(1, eq, 0);
    in.SetInfo(128, 44, 1, 1);
    in.SAVSADeInit();
    EXPECT_EQ(in.SAGetMode(), 0);
    EXPECT_EQ(in.VSAGetMode(&spec, &wave), 0);
    EXPECT_EQ(in.dsp_isactive(), 0);
    EXPECT_EQ(in.dsp_dosamples(samples, 4, 16, 1, 44100), 0);
    // Arguments are ignored, not written to.
    EXPECT_EQ(spec, 7);
    EXPECT_EQ(wave, 7);
    EXPECT_EQ(samples[3], 4);
}

TEST_F(MusicPlayerTest, CloseQuitsTheInputModuleOnlyAndUnloadsInputThenOutput)
{
    MusicPlayer player(loader);
    ASSERT_TRUE(player.load(0));
    // Both logs are emptied, so what follows holds only the steps of the close.
    fakesound::log().clear();
    loader.log.clear();

    player.unload();

    // The list is compared whole, so a call to the output module's own Quit would fail it.
    EXPECT_EQ(fakesound::log(), QStringList{"in.Quit"});
    EXPECT_EQ(loader.log, QStringList({"unload in_mp3.so", "unload out_wave.so"}));
    EXPECT_EQ(loader.openHandles, 0);
    // A second close, and the destructor after it, find nothing left to quit.
    player.unload();
    EXPECT_EQ(fakesound::log(), QStringList{"in.Quit"});
}

TEST_F(MusicPlayerTest, DestroyingALoadedPlayerQuitsTheDecoderFirst)
{
    {
        // The inner block ends the player's life before the checks, so the destructor does the
        // closing.
        MusicPlayer player(loader);
        ASSERT_TRUE(player.load(0));
    }
    // Looks for the entry anywhere in the log, as the start-up steps have not been cleared here.
    EXPECT_TRUE(fakesound::log().contains(QStringLiteral("in.Quit")));
    EXPECT_EQ(loader.openHandles, 0);
}

// Takes away one piece after SetUp has installed everything. breakIt gets the test's loader; rows
// that break a module's function change the shared record instead.
struct MissingCase
{
    const char* name;
    std::function<void(FakeLibraryLoader&)> breakIt;
};

void PrintTo(const MissingCase& c, std::ostream* os)
{
    *os << c.name;
}

class MusicPlayerMissingTest : public MusicPlayerTest,
                               public ::testing::WithParamInterface<MissingCase>
{
};

// The rows follow the order of the start-up: no library, no entry point, an entry point that
// returns no module, and a module lacking a function the player needs. Each breaks one piece and
// leaves the rest whole, so only that piece can cause the refusal.
const MissingCase kMissing[] = {
    {"inputLibrary", [](FakeLibraryLoader& l) { l.remove(QStringLiteral("in_mp3.so")); }},
    {"outputLibrary", [](FakeLibraryLoader& l) { l.remove(QStringLiteral("out_wave.so")); }},
    {"inputEntry",
     [](FakeLibraryLoader& l) { l.add(QStringLiteral("in_mp3.so")).symbols.clear(); }},
    {"outputEntry",
     [](FakeLibraryLoader& l) { l.add(QStringLiteral("out_wave.so")).symbols.clear(); }},
    {"noInputModule",
     [](FakeLibraryLoader& l) {
         // Library and entry point are both found here; it is the call that gives no module.
         l.addSymbol(QStringLiteral("in_mp3.so"), "winampGetInModule2", &fakesound::getNoInModule);
     }},
    {"noOutputModule",
     [](FakeLibraryLoader& l) {
         l.addSymbol(QStringLiteral("out_wave.so"), "winampGetOutModule",
                     &fakesound::getNoOutModule);
     }},
    {"outputInit", [](FakeLibraryLoader&) { plugins().out.Init = nullptr; }},
    {"inputInit", [](FakeLibraryLoader&) { plugins().in.Init = nullptr; }},
    {"inputQuit", [](FakeLibraryLoader&) { plugins().in.Quit = nullptr; }},
    {"inputPlay", [](FakeLibraryLoader&) { plugins().in.Play = nullptr; }},
};

TEST_P(MusicPlayerMissingTest, LeavesMp3OutCallsNothingAndReleasesWhatItLoaded)
{
    // Has to run before load(), which is where the pieces are looked for.
    GetParam().breakIt(loader);
    MusicPlayer player(loader);

    EXPECT_FALSE(player.load(0));
    EXPECT_FALSE(player.isAvailable());
    // Whatever was loaded before the failure has to be released again. With only the output
    // library missing, that is the input library.
    EXPECT_EQ(loader.openHandles, 0);
    // Both calls come after a failed load and have to do nothing rather than use a module that is
    // not there.
    player.play(QStringLiteral("/tmp/song.mp3"));
    player.unload();

    // Asking the entry points for their modules is allowed, and those log entries start with
    // "winamp". Any "in." or "out." entry means a module was used although the set was incomplete.
    for (const QString& entry : fakesound::log())
        EXPECT_TRUE(entry.startsWith(QLatin1String("winamp"))) << entry.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Pieces, MusicPlayerMissingTest, ::testing::ValuesIn(kMissing),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
