// SPDX-License-Identifier: GPL-3.0-or-later
// The MP3 input plug-in against a recording output module: what it writes,
// from which thread, and how a new request or Quit ends the one playing.
#include "AudioCapture.h"
#include "PluginApi.h"
#include "platform/x11/DlLibraryLoader.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

// Written by the plug-in's decoder thread and read by the test thread. The lock guards events and
// pcm, and the flags and counters are atomic. caller is set before any playback starts and only
// read after that.
struct Recorder
{
    std::mutex lock;
    QStringList events;
    QByteArray pcm;
    // While set, the output claims to be still playing, so a playback does not come to its end by
    // itself.
    std::atomic<bool> holdPlaying{false};
    std::atomic<bool> refuseWrites{false};
    std::atomic<int> dspCalls{0};
    std::atomic<int> callbacksOnCallerThread{0};
    std::atomic<int> callbacks{0};
    std::thread::id caller;

    void add(const QString& event)
    {
        const std::lock_guard guard(lock);
        events.append(event);
    }
    // Returns a copy made under the lock, so the test can inspect it while the decoder goes on
    // adding events.
    QStringList snapshot()
    {
        const std::lock_guard guard(lock);
        return events;
    }
};

// The output functions are plain function pointers with no context argument, so they reach the
// recorder through this global. It has to stay set for as long as a decoder thread may call them.
Recorder* g_recorder = nullptr;

int outOpen(int rate, int channels, int bits, int, int)
{
    g_recorder->add(QStringLiteral("Open %1 %2 %3").arg(rate).arg(channels).arg(bits));
    return 500;
}
void outClose()
{
    g_recorder->add(QStringLiteral("Close"));
}
// Returns 0 for data taken and 1 for data refused. A refused write leaves no trace in events or
// pcm.
int outWrite(const char* buf, int len)
{
    if (g_recorder->refuseWrites)
        return 1;
    // The lock is held for the whole update, so events is appended to directly. Calling add() here
    // would lock the same non-recursive mutex twice.
    const std::lock_guard guard(g_recorder->lock);
    // Writes in a row count as one event, so the list does not depend on how many chunks the
    // decoder makes: Open, Write, Write, Write, Close is recorded as three events.
    if (g_recorder->events.isEmpty() || g_recorder->events.last() != QLatin1String("Write"))
        g_recorder->events.append(QStringLiteral("Write"));
    g_recorder->pcm.append(buf, len);
    return 0;
}
int outCanWrite()
{
    // Always reports 1048576 bytes of room, so the decoder never has to wait for space.
    return 1 << 20;
}
int outIsPlaying()
{
    return g_recorder->holdPlaying ? 1 : 0;
}
int outTime()
{
    return 0;
}
// Counts every call, and separately those made on the test's own thread, so a test can tell where
// the decoder runs.
void seen()
{
    ++g_recorder->callbacks;
    if (std::this_thread::get_id() == g_recorder->caller)
        ++g_recorder->callbacksOnCallerThread;
}
void pcmData(void*, int, int, int)
{
    seen();
}
// Answers that no effect is active, after which the plug-in must leave dspDoSamples alone.
int dspInactive()
{
    seen();
    return 0;
}
int dspDoSamples(short*, int, int, int, int)
{
    ++g_recorder->dspCalls;
    return 0; // a plug-in that used this while inactive would write nothing
}

// Loads the real in_mp3.so and plays the host's part: it fills in the output module and the
// callbacks, then starts playbacks and reads what the recorder saw.
class InputPluginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        g_recorder = &recorder;
        // SetUp and the test body run on the same thread, the one that calls Play.
        recorder.caller = std::this_thread::get_id();
        library = loader.load(QStringLiteral("in_mp3.so"));
        ASSERT_NE(library, nullptr);
        const auto get =
            reinterpret_cast<GetInModuleProc>(loader.resolve(library, "winampGetInModule2"));
        ASSERT_NE(get, nullptr);
        in = get();
        ASSERT_NE(in, nullptr);
        out.Open = &outOpen;
        out.Close = &outClose;
        out.Write = &outWrite;
        out.CanWrite = &outCanWrite;
        out.IsPlaying = &outIsPlaying;
        out.GetOutputTime = &outTime;
        out.GetWrittenTime = &outTime;
        in->outMod = &out;
        in->SAAddPCMData = &pcmData;
        in->VSAAddPCMData = &pcmData;
        in->dsp_isactive = &dspInactive;
        in->dsp_dosamples = &dspDoSamples;
        // Comes last, so the module finds its output and callbacks in place when it starts.
        in->Init();
    }

    void TearDown() override
    {
        // TearDown also runs when an assertion in SetUp failed, and then there may be no module to
        // quit.
        if (in) {
            recorder.holdPlaying = false;
            // Has to come before the unload and before the global is cleared: a decoder thread
            // still running would execute unmapped code or use a null recorder.
            in->Quit();
        }
        loader.unload(library);
        g_recorder = nullptr;
    }

    // Makes a mono 16-bit tone at 44100 Hz and encodes it, which is why the tests expect "Open
    // 44100 1 16". Two files in one test need different names, or the second overwrites the first.
    QString makeMp3(const QString& name, double hz, double seconds)
    {
        const QString wav = dir.filePath(name + QStringLiteral(".wav"));
        const QString mp3 = dir.filePath(name + QStringLiteral(".mp3"));
        EXPECT_TRUE(runTool(QStringLiteral("sox"),
                            {"-n", "-r", "44100", "-c", "1", "-b", "16", wav, "synth",
                             QString::number(seconds), "sine", QString::number(hz), "vol", "0.5"}));
        EXPECT_TRUE(runTool(QStringLiteral("lame"), {"--quiet", "-b", "128", wav, mp3}));
        return mp3;
    }

    // Polls every 10 ms until at least count events are there. As writes are merged, 2 means
    // opened and writing, and 3 a whole playback. The last look after the loop still accepts an
    // event that came in just at the deadline.
    bool waitForEvents(int count, int timeoutMs = 20000)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (recorder.snapshot().size() < count && !deadline.hasExpired())
            QThread::msleep(10);
        return recorder.snapshot().size() >= count;
    }

    QTemporaryDir dir;
    Recorder recorder;
    DlLibraryLoader loader{QStringLiteral(LUMET_APP_DIR)};
    LibraryHandle library = nullptr;
    In_Module* in = nullptr;
    Out_Module out{};
};

TEST_F(InputPluginTest, DecodesOnItsOwnThreadAndWritesTheWholeToneThroughTheOutput)
{
    const QByteArray mp3 = QFile::encodeName(makeMp3(QStringLiteral("a"), 440, 1.0));
    ASSERT_EQ(in->Play(mp3.constData()), 0);
    ASSERT_TRUE(waitForEvents(3));

    EXPECT_EQ(recorder.snapshot(), QStringList({"Open 44100 1 16", "Write", "Close"}));
    // Read without the lock, which is sound only because Close has been seen: no write follows it.
    const auto samples = toSamples(recorder.pcm);
    const Span span = activeSpan(samples, 1000);
    // MP3 coding adds padding at both ends, so the length may be off by 0.06 s, or 2646 samples.
    EXPECT_NEAR(double(span.length()) / 44100, 1.0, 0.06);
    EXPECT_NEAR(zeroCrossingHz(samples, span, 44100), 440, 2.0);
    // Needed for the next check to mean anything: with no callbacks at all, zero on the caller's
    // thread would pass as well.
    EXPECT_GT(recorder.callbacks.load(), 0);
    EXPECT_EQ(recorder.callbacksOnCallerThread.load(), 0);
    EXPECT_EQ(recorder.dspCalls.load(), 0);
}

TEST_F(InputPluginTest, NewRequestEndsThePlaybackBeforeOpeningAgain)
{
    recorder.holdPlaying = true; // the first file never finishes by itself
    const QByteArray first = QFile::encodeName(makeMp3(QStringLiteral("a"), 440, 0.3));
    const QByteArray second = QFile::encodeName(makeMp3(QStringLiteral("b"), 660, 0.3));
    ASSERT_EQ(in->Play(first.constData()), 0);
    // Waits for Open and Write, so the first file is really in progress when the next request
    // comes.
    ASSERT_TRUE(waitForEvents(2));

    // Made while the output still claims to play. The first playback therefore ends because of the
    // request, and not by itself.
    ASSERT_EQ(in->Play(second.constData()), 0);
    // Released only after the second request, so that the second file can finish on its own and
    // add its Close.
    recorder.holdPlaying = false;
    ASSERT_TRUE(waitForEvents(6));
    EXPECT_EQ(recorder.snapshot(), QStringList({"Open 44100 1 16", "Write", "Close",
                                                "Open 44100 1 16", "Write", "Close"}));
}

TEST_F(InputPluginTest, QuitStopsAPlaybackThatWouldNotEnd)
{
    recorder.holdPlaying = true;
    const QByteArray mp3 = QFile::encodeName(makeMp3(QStringLiteral("a"), 440, 0.3));
    ASSERT_EQ(in->Play(mp3.constData()), 0);
    ASSERT_TRUE(waitForEvents(2));

    in->Quit(); // returns only once the decoder has let go of the output
    // Checked without waiting, since Close has to be there already when Quit returns. TearDown
    // then calls Quit again on the same module, so a repeated Quit must do no harm.
    EXPECT_EQ(recorder.snapshot(), QStringList({"Open 44100 1 16", "Write", "Close"}));
}

TEST_F(InputPluginTest, OutputThatRefusesDataEndsThePlaybackInsteadOfWaitingForever)
{
    recorder.refuseWrites = true; // a device that went away
    recorder.holdPlaying = false;
    const QByteArray mp3 = QFile::encodeName(makeMp3(QStringLiteral("a"), 440, 5.0));
    ASSERT_EQ(in->Play(mp3.constData()), 0);
    // Only Open and Close are awaited, as refused writes are not recorded.
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(recorder.snapshot(), QStringList({"Open 44100 1 16", "Close"}));
}

TEST_F(InputPluginTest, FilesItCannotPlayFailWithoutOpeningTheOutput)
{
    const QString text = dir.filePath(QStringLiteral("notes.mp3"));
    {
        // The block ends the file's life, which flushes and closes it before the plug-in reads it.
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not an mp3 at all");
    }
    const QByteArray missing = QFile::encodeName(dir.filePath(QStringLiteral("gone.mp3")));
    const QByteArray garbage = QFile::encodeName(text);
    // A missing file has its own exact result, -1. For the other two only a non-zero result is
    // required.
    EXPECT_EQ(in->Play(missing.constData()), -1);
    EXPECT_NE(in->Play(garbage.constData()), 0);
    EXPECT_NE(in->Play(nullptr), 0);
    EXPECT_TRUE(recorder.snapshot().isEmpty());
}

} // namespace
