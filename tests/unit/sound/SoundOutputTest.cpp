// SPDX-License-Identifier: GPL-3.0-or-later
// The real sound library and plug-ins from the program folder, heard through
// SDL's disk audio driver: what reaches the audio output is checked, sample
// by sample where the sound is known exactly.
#include "AudioCapture.h"
#include "SoundApi.h"
#include "SoundSystem.h"
#include "Tunes.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeMessageBox.h"
#include "platform/x11/DlLibraryLoader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <climits>
#include <csignal>
#include <dlfcn.h>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// The build sets this folder; the real libraries are loaded from it.
const QString kAppDir = QStringLiteral(LUMET_APP_DIR);
const QString kLoadFailed = QStringLiteral("Failed to load 'Sound.dll'.");

// Runs the real libraries and checks the bytes they send to the audio device. Each test has its
// own folder and capture file, so sound from one test cannot be taken for another's. Tests also
// use the file's absence as proof that no device was opened.
class SoundOutputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        capture = dir.filePath(QStringLiteral("played.raw"));
        // Has to be set before the first sound, because a device that is already open would not
        // move to this file.
        captureAudioTo(capture);
    }

    QString file(const QString& name) const { return dir.filePath(name); }

    // A tone of `seconds` at `hz` (`rightHz` on the right channel when set),
    // made on the spot: WAV with sox, MP3 with lame.
    QString makeMp3(double hz, double seconds, int rate = 44100, double rightHz = 0)
    {
        // The names are fixed, so a second call in the same test overwrites the first tone.
        const QString wav = file(QStringLiteral("tone.wav"));
        const QString mp3 = file(QStringLiteral("tone.mp3"));
        QStringList arguments{
            "-n", "-r",    QString::number(rate),    "-c",   rightHz > 0 ? "2" : "1", "-b", "16",
            wav,  "synth", QString::number(seconds), "sine", QString::number(hz)};
        // sox takes one waveform for each channel, so the second sine goes to the right channel.
        if (rightHz > 0)
            arguments << "sine" << QString::number(rightHz);
        EXPECT_TRUE(runTool(QStringLiteral("sox"), arguments + QStringList{"vol", "0.5"}));
        EXPECT_TRUE(runTool(QStringLiteral("lame"), {"--quiet", "-b", "128", wav, mp3}));
        return mp3;
    }

    // Channel `channel` of interleaved 16-bit PCM sounds `hz` for `seconds`.
    void expectTone(const QByteArray& captured, double hz, double seconds, int rate = 44100,
                    int channels = 1, int channel = 0)
    {
        // Picks one channel out of the interleaved samples: channel 1 of 2 takes positions 1, 3, 5
        // and so on. What follows then works as for mono.
        const auto interleaved = toSamples(captured);
        std::vector<std::int16_t> samples;
        for (std::size_t i = std::size_t(channel); i < interleaved.size(); i += channels)
            samples.push_back(interleaved[i]);
        const Span span = activeSpan(samples, 1000);
        // Stops before the measurements below, which need at least one active sample. It leaves
        // only this helper; the calling test goes on.
        ASSERT_GT(span.length(), 0) << "silent";
        // The span counts samples of one channel, so dividing by the rate gives seconds: 38400 at
        // 48000 Hz is 0.8 s.
        EXPECT_NEAR(double(span.length()) / rate, seconds, 0.06);
        EXPECT_NEAR(zeroCrossingHz(samples, span, rate), hz, 2.0);
        // A sine at half volume peaks near 16384 and has an RMS of about 11585. The limit of 5000
        // allows for coding losses but fails a faint or broken tone.
        EXPECT_GT(rms(samples, span), 5000.0);
    }

    QTemporaryDir dir;
    QString capture;
    // The real loader on the program folder, used by the tests that need the complete set of
    // libraries.
    DlLibraryLoader loader{kAppDir};
    FakeMessageBox messages;
    FakeClock clock;
};

// --- the sound library ---

struct DingCase
{
    int index;
    int count;
};

// Shows a failing case as, for example, "ding 0 x3".
void PrintTo(const DingCase& c, std::ostream* os)
{
    *os << "ding " << c.index << " x" << c.count;
}

class DingOutputTest : public SoundOutputTest, public ::testing::WithParamInterface<DingCase>
{
};

TEST_P(DingOutputTest, StrikesAreHeardCountTimesWithClearGaps)
{
    // Used without SoundSystem, so only the sound library is involved and no plug-in is loaded.
    SoundLibrary library(loader, messages);
    library.playDing(GetParam().index, GetParam().count);
    EXPECT_TRUE(isOpenInThisProcess(capture)) << "the call waited for the sound to end";
    const QByteArray captured = waitForCapture(capture);

    const auto expected = tunes::synthDing(GetParam().index, GetParam().count);
    // The capture may hold silence around the sound, so the expected bytes are searched for
    // instead of compared from the start; a negative result means not found. The last two
    // arguments are the silent byte and the frame size, 2 bytes for mono 16-bit.
    EXPECT_GE(findAmongSilence(captured, toBytes(expected), 0, 2), 0);
    const auto onsets = onsetsMs(toSamples(captured), tunes::kSampleRate);
    // Has to stop the test on a mismatch, as the gaps below are only meaningful for the right
    // number of strikes. A single strike has no gap, and the loop does not run.
    ASSERT_EQ(onsets.size(), std::size_t(GetParam().count));
    for (std::size_t i = 1; i < onsets.size(); ++i)
        EXPECT_NEAR(onsets[i] - onsets[i - 1], tunes::kStrikePeriodMs, 20.0);
    EXPECT_TRUE(messages.shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Dings, DingOutputTest,
                         ::testing::Values(DingCase{0, 3}, DingCase{1, 1}, DingCase{2, 2},
                                           DingCase{3, 4}, DingCase{4, 3}),
                         [](const auto& info) {
                             // DingCase{0, 3} becomes ding0x3.
                             return "ding" + std::to_string(info.param.index) + "x" +
                                    std::to_string(info.param.count);
                         });

class RingOutputTest : public SoundOutputTest, public ::testing::WithParamInterface<int>
{
};

// Compares each ring with the tune computed in the test itself, then measures the capture on its
// own, so a tune that is computed wrongly as silence or a blip fails too.
TEST_P(RingOutputTest, RingIsHeardWholeForItsLength)
{
    SoundLibrary library(loader, messages);
    library.playRing(GetParam());
    EXPECT_TRUE(isOpenInThisProcess(capture)) << "the call waited for the sound to end";
    const QByteArray captured = waitForCapture(capture);

    const auto expected = tunes::synthRing(GetParam());
    // An empty sound would make the search below meaningless, so it ends the test first.
    ASSERT_FALSE(expected.empty());
    EXPECT_GE(findAmongSilence(captured, toBytes(expected), 0, 2), 0);
    const auto samples = toSamples(captured);
    const Span span = activeSpan(samples, 300);
    // An alarm tune worth the name, heard from its first note to its last.
    EXPECT_GT(double(span.length()) / tunes::kSampleRate, 1.5);
    // Allows 0.05 s either way, since soft samples at the start or end can fall below the limit of
    // 300 used for the span.
    EXPECT_NEAR(double(span.length()), double(expected.size()), tunes::kSampleRate * 0.05);
    EXPECT_GT(rms(samples, span), 1500.0);
}

// Covers 0 to ringCount() - 1, so a ring added to the tunes is tested without a change here.
INSTANTIATE_TEST_SUITE_P(Rings, RingOutputTest, ::testing::Range(0, tunes::ringCount()),
                         [](const auto& info) { return "ring" + std::to_string(info.param); });

TEST_F(SoundOutputTest, NameListsNameEverySoundOnce)
{
    SoundLibrary library(loader, messages);
    QStringList dings;
    QStringList rings;
    library.nameLists(dings, rings);

    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_GE(dings.size(), 4);
    EXPECT_GE(rings.size(), 6);
    // The lists have to match the tunes one for one, because a name's position is the index used
    // to play it.
    EXPECT_EQ(dings.size(), tunes::dingCount());
    EXPECT_EQ(rings.size(), tunes::ringCount());
    for (const QStringList& names : {dings, rings}) {
        // In Qt a null string equals an empty one, so this finds empty names of either sort.
        EXPECT_FALSE(names.contains(QString()));
        // removeDuplicates changes the list, so it works on a copy. It returns how many entries it
        // took out, and 0 means all names differ.
        EXPECT_EQ(QStringList(names).removeDuplicates(), 0);
    }
}

struct WavCase
{
    const char* name;
    int rate;
    int channels;
    int bits;
};

void PrintTo(const WavCase& c, std::ostream* os)
{
    *os << c.name;
}

class WavOutputTest : public SoundOutputTest, public ::testing::WithParamInterface<WavCase>
{
};

TEST_P(WavOutputTest, WavFilePlaysSampleExact)
{
    const WavCase& c = GetParam();
    // The space and the upper-case extension are there to check that such a name gets through.
    const QString wav = file(QStringLiteral("Test Sound.WAV"));
    const QString raw = file(QStringLiteral("expected.raw"));
    // A different sweep on each channel, so a swapped or dropped channel shows.
    QStringList synth{"synth", "0.4", "sine", "300-900"};
    if (c.channels == 2)
        synth << "sine"
              << "900-300";
    // WAV stores 8-bit samples unsigned and 16-bit samples signed, so the encoding follows the bit
    // depth.
    ASSERT_TRUE(
        runTool(QStringLiteral("sox"),
                QStringList{"-n", "-r", QString::number(c.rate), "-c", QString::number(c.channels),
                            "-b", QString::number(c.bits), "-e",
                            c.bits == 8 ? "unsigned-integer" : "signed-integer", wav} +
                    synth + QStringList{"vol", "0.7"}));
    // The reference is taken from the finished WAV and not generated a second time. Any rounding
    // or dither sox applied is then in both, and an exact comparison is possible.
    ASSERT_TRUE(runTool(QStringLiteral("sox"), {wav, "-t", "raw", raw}));
    QFile rawFile(raw);
    ASSERT_TRUE(rawFile.open(QIODevice::ReadOnly));
    const QByteArray expected = rawFile.readAll();

    SoundLibrary library(loader, messages);
    library.playWave(wav);
    const QByteArray captured = waitForCapture(capture);

    // Unsigned 8-bit audio rests at the middle value 0x80. Zero would be its lowest level, not
    // silence.
    const char silence = c.bits == 8 ? char(0x80) : char(0);
    // The frame size is channels times bytes per sample: 4 for 16-bit stereo, 1 for 8-bit mono.
    EXPECT_GE(findAmongSilence(captured, expected, silence, c.channels * c.bits / 8), 0)
        << "captured " << captured.size() << " bytes, expected " << expected.size();
}

// Between them the rows cover both bit depths, mono and stereo, and five different rates.
INSTANTIATE_TEST_SUITE_P(Formats, WavOutputTest,
                         ::testing::Values(WavCase{"pcm8Mono22050", 22050, 1, 8},
                                           WavCase{"pcm8Stereo11025", 11025, 2, 8},
                                           WavCase{"pcm16Mono8000", 8000, 1, 16},
                                           WavCase{"pcm16Stereo44100", 44100, 2, 16},
                                           WavCase{"pcm16Mono48000", 48000, 1, 16}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundOutputTest, RequestsItCannotPlayStartNoSoundAndDoNotCrash)
{
    const QString text = file(QStringLiteral("notes.wav"));
    {
        // The block closes the file before the library is asked to play it.
        QFile notWave(text);
        ASSERT_TRUE(notWave.open(QIODevice::WriteOnly));
        notWave.write("RIFF\x10\0\0\0WAVEjunk but not a wave file");
    }
    // The entry points are called directly here, so that null pointers and extreme numbers reach
    // the library itself.
    LibraryHandle library = loader.load(QStringLiteral("libSound.so"));
    ASSERT_NE(library, nullptr);
    const auto ding = reinterpret_cast<PlayDingProc>(loader.resolve(library, "PlayDing"));
    const auto ring = reinterpret_cast<PlayRingProc>(loader.resolve(library, "PlayRing"));
    const auto wave = reinterpret_cast<PlayWaveProc>(loader.resolve(library, "PlayWave"));
    const auto names =
        reinterpret_cast<GetRingNameListProc>(loader.resolve(library, "GetRingNameList"));
    ASSERT_TRUE(ding && ring && wave && names);
    const QByteArray missing = QFile::encodeName(file(QStringLiteral("gone.wav")));
    // Holds the encoded path for the whole test, since the calls below pass only a pointer into
    // it.
    const QByteArray garbage = QFile::encodeName(text);

    // The valid indices end one below dingCount() and ringCount(), so the counts themselves are
    // the first values out of range. INT_MIN and INT_MAX would expose index arithmetic that
    // overflows. A strike count of zero or less must not start a sound either, even with a valid
    // ding.
    const std::function<void()> calls[] = {
        [&] { ding(-1, 1); },
        [&] { ding(tunes::dingCount(), 1); },
        [&] { ding(INT_MIN, 3); },
        [&] { ding(0, 0); },
        [&] { ding(0, -5); },
        [&] { ring(-1); },
        [&] { ring(tunes::ringCount()); },
        [&] { ring(INT_MAX); },
        [&] { wave(missing.constData()); },
        [&] { wave(garbage.constData()); },
        [&] { wave(""); },
        [&] { wave(nullptr); },
        [&] { names(nullptr); },
    };
    // The capture is checked after every call, so a failure names the call that opened the device.
    for (std::size_t i = 0; i < std::size(calls); ++i) {
        calls[i]();
        // Every play opens its device before returning: no file, no sound.
        EXPECT_FALSE(QFileInfo::exists(capture)) << "call " << i;
    }
    // The same set-up does capture a sound that exists.
    ring(0);
    // Done while the ring may still be playing; the capture is read afterwards and still has to
    // hold sound.
    loader.unload(library);
    EXPECT_FALSE(waitForCapture(capture).isEmpty());
}

TEST_F(SoundOutputTest, SoundOutlivesTheLibraryUnloadedRightAfterTheCall)
{
    LibraryHandle library = loader.load(QStringLiteral("libSound.so"));
    ASSERT_NE(library, nullptr);
    const auto ring = reinterpret_cast<PlayRingProc>(loader.resolve(library, "PlayRing"));
    ASSERT_NE(ring, nullptr);
    ring(1);
    // Gives up the test's only handle while the playing thread may still be running code from the
    // library.
    loader.unload(library);

    // Still mapped: the playing thread's code cannot vanish under it.
    const QByteArray path =
        QFile::encodeName(QDir(kAppDir).filePath(QStringLiteral("libSound.so")));
    // RTLD_NOLOAD returns a handle only when the library is already in memory and never loads it,
    // so the check cannot cause the state it looks for. A handle obtained this way adds a
    // reference, which dlclose gives back.
    void* stillThere = dlopen(path.constData(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(stillThere, nullptr);
    if (stillThere)
        dlclose(stillThere);

    // Still being mapped is not enough: the whole ring has to reach the output unchanged after the
    // unload.
    const QByteArray captured = waitForCapture(capture);
    EXPECT_GE(findAmongSilence(captured, toBytes(tunes::synthRing(1)), 0, 2), 0)
        << "the ring was cut short or changed";
}

TEST_F(SoundOutputTest, PlayingLeavesTheProgramsSignalHandlingAlone)
{
    // lumet must still end on SIGTERM (log-out, a test stopping it) after a sound.
    const auto handlers = [] {
        std::vector<void*> result;
        for (int signal : {SIGINT, SIGTERM}) {
            struct sigaction action = {};
            // With no new action given, sigaction only reads the current one, so looking does not
            // disturb what is tested.
            sigaction(signal, nullptr, &action);
            result.push_back(reinterpret_cast<void*>(action.sa_handler));
        }
        return result;
    };
    // SDL can install its own handlers for these two signals when it starts, so the state is noted
    // before any library is loaded.
    const auto before = handlers();
    SoundSystem sound(loader, messages, clock);
    ASSERT_TRUE(sound.loadPlugins(0));
    sound.PlaySoundReference(QStringLiteral("_4"));
    // Checked once while the sound may still be playing and again after the unload, so a handler
    // set for a short time, or a wrong one put back at the end, is found as well.
    EXPECT_EQ(handlers(), before);
    waitForCapture(capture);
    sound.unloadPlugins();
    EXPECT_EQ(handlers(), before);
}

// --- the hourly chime ---

TEST_F(SoundOutputTest, TickAtTwoOClockStrikesTheDingTwice)
{
    SoundSystem sound(loader, messages, clock);
    ClockSettings settings;
    settings.AlarmClock = true;
    settings.ClockSound = 1;
    settings.ClockDingIndex = 2;
    sound.chime().setSettings(settings);
    // Gives the chime a tick just before the hour. It has to be silent, which the missing capture
    // file shows.
    clock.current = QDateTime(QDate(2026, 6, 1), QTime(13, 59, 59, 400));
    sound.chime().Timer1Timer();
    EXPECT_FALSE(QFileInfo::exists(capture));

    clock.advance(1000); // 14:00:00.400
    sound.chime().Timer1Timer();
    clock.advance(500); // a second tick within second 0
    sound.chime().Timer1Timer();
    const QByteArray captured = waitForCapture(capture);

    // Two strikes in all: if the tick at 14:00:00.900 chimed again, more would be heard.
    EXPECT_EQ(onsetsMs(toSamples(captured), tunes::kSampleRate).size(), 2u);
    EXPECT_GE(findAmongSilence(captured, toBytes(tunes::synthDing(2, 2)), 0, 2), 0);
}

// --- the music plug-ins through the routing ---

struct Mp3Case
{
    const char* name;
    int rate;
    double leftHz;
    double rightHz; // 0: mono
    double seconds;
};

void PrintTo(const Mp3Case& c, std::ostream* os)
{
    *os << c.name;
}

class Mp3OutputTest : public SoundOutputTest, public ::testing::WithParamInterface<Mp3Case>
{
};

TEST_P(Mp3OutputTest, Mp3PlaysThroughThePluginsAtItsPitchAndLength)
{
    const Mp3Case& c = GetParam();
    const QString mp3 = makeMp3(c.leftHz, c.seconds, c.rate, c.rightHz);
    // The upper-case extension checks that the routing to the plug-ins ignores case.
    const QString upper = file(QStringLiteral("Tone.MP3"));
    ASSERT_TRUE(QFile::rename(mp3, upper));
    SoundSystem sound(loader, messages, clock);
    ASSERT_TRUE(sound.loadPlugins(0));

    sound.PlaySoundReference(upper);
    const QByteArray captured = waitForCapture(capture);
    // Closed only after the capture is complete, because unloading ends a playback in progress.
    sound.unloadPlugins();

    const int channels = c.rightHz > 0 ? 2 : 1;
    // Each channel has to carry its own pitch. In the stereo case that is 440 Hz left and 660 Hz
    // right, so swapped channels fail the 2 Hz tolerance.
    expectTone(captured, c.leftHz, c.seconds, c.rate, channels, 0);
    if (channels == 2)
        expectTone(captured, c.rightHz, c.seconds, c.rate, channels, 1);
    EXPECT_TRUE(messages.shown.isEmpty());
}

// The rate and channel count vary because the plug-ins have to open the device in the format of
// the file.
INSTANTIATE_TEST_SUITE_P(Formats, Mp3OutputTest,
                         ::testing::Values(Mp3Case{"mono44100", 44100, 440, 0, 1.0},
                                           Mp3Case{"stereo48000", 48000, 440, 660, 0.8},
                                           Mp3Case{"mono22050", 22050, 1000, 0, 0.6},
                                           // Less than one decoded chunk fits the
                                           // output's buffer at this rate.
                                           Mp3Case{"mono8000", 8000, 300, 0, 0.6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundOutputTest, ClosingWhileAnMp3PlaysStopsItCleanly)
{
    // Long enough to be still playing when the plug-ins are unloaded.
    const QString mp3 = makeMp3(440, 20.0);
    SoundSystem sound(loader, messages, clock);
    ASSERT_TRUE(sound.loadPlugins(0));
    sound.PlaySoundFile(mp3);
    EXPECT_TRUE(isOpenInThisProcess(capture));

    sound.unloadPlugins(); // waits for the decoder, which closes the device
    // Checked without waiting: the device has to be closed by the time unloadPlugins returns.
    EXPECT_FALSE(isOpenInThisProcess(capture));
    const QByteArray captured = waitForCapture(capture, 5000);
    // 882000 bytes are 10 s of 16-bit mono at 44100 Hz, half the tone. Anything longer means the
    // close did not cut it short.
    EXPECT_LT(captured.size(), 44100 * 2 * 10);
}

TEST_F(SoundOutputTest, WithoutTheSoundLibraryRingsAndWavesReportItWhileMp3Plays)
{
    // A program folder that holds the plug-ins but not the sound library.
    QTemporaryDir programDir;
    // Links to the real plug-ins, so they load from this folder while libSound.so is not found
    // there.
    for (const char* name : {"in_mp3.so", "out_wave.so"})
        ASSERT_TRUE(QFile::link(QDir(kAppDir).filePath(QString::fromLatin1(name)),
                                programDir.filePath(QString::fromLatin1(name))));
    const QString wav = file(QStringLiteral("bell.wav"));
    ASSERT_TRUE(
        runTool(QStringLiteral("sox"), {"-n", "-r", "22050", wav, "synth", "0.2", "sine", "600"}));
    // Takes the place of the fixture's loader, whose folder does hold the sound library.
    DlLibraryLoader programLoader(programDir.path());
    SoundSystem sound(programLoader, messages, clock);
    // Has to succeed, as the plug-ins do not depend on the sound library.
    ASSERT_TRUE(sound.loadPlugins(0));

    sound.PlaySoundReference(QStringLiteral("_0"));
    sound.PlaySoundFile(wav);
    // One message for each request, and neither opens a device. The fixture's message box is
    // passed in, so both end up in the same list.
    EXPECT_EQ(messages.shown, QStringList({kLoadFailed, kLoadFailed}));
    EXPECT_FALSE(QFileInfo::exists(capture));

    // The earlier failures must not affect the music path, which goes through the plug-ins and
    // needs no sound library.
    sound.PlaySoundFile(makeMp3(440, 0.5));
    const QByteArray captured = waitForCapture(capture);
    sound.unloadPlugins();
    // Defaults to mono at 44100 Hz, the format makeMp3 produces when no rate or right channel is
    // given.
    expectTone(captured, 440, 0.5);
}

} // namespace
