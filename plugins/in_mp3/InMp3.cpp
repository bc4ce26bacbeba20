// SPDX-License-Identifier: GPL-3.0-or-later
// Input plug-in: decodes MP3 files with libmpg123 on a thread of its own and
// writes 16-bit PCM through the output module that the host set in outMod.
// Play, Stop and Quit come from the host's thread.
#include "PluginApi.h"

#include <mpg123.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#define LUMET_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

In_Module g_module{};

struct Playback
{
    std::thread thread;
    std::atomic<bool> stop{false};
};

Playback g_playback;

void pause10ms()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Hands `bytes` to the output in whole sample frames as room appears; the
// output's buffer may be smaller than one decoded chunk. False when the
// output refuses data that it said it had room for: the device is gone.
bool writeAll(Out_Module* out, const char* data, int bytes, int frameBytes)
{
    while (bytes > 0 && !g_playback.stop.load()) {
        const int room = std::min(out->CanWrite(), bytes) / frameBytes * frameBytes;
        if (room <= 0) {
            pause10ms();
            continue;
        }
        if (out->Write(data, room) != 0)
            return false;
        data += room;
        bytes -= room;
    }
    return true;
}

void decodeLoop(mpg123_handle* handle, Out_Module* out, long rate, int channels)
{
    In_Module& mod = g_module;
    // Room for a DSP that doubles the samples, as the interface allows.
    const std::size_t chunkBytes = 1152u * static_cast<std::size_t>(channels) * 2u * 4u;
    std::vector<unsigned char> buffer(chunkBytes * 2);
    int err = MPG123_OK;
    while (!g_playback.stop.load()) {
        std::size_t done = 0;
        err = mpg123_read(handle, buffer.data(), chunkBytes, &done);
        if (done > 0) {
            int samples = static_cast<int>(done / (2u * static_cast<std::size_t>(channels)));
            const int timestamp = out->GetWrittenTime ? out->GetWrittenTime() : 0;
            if (mod.SAAddPCMData)
                mod.SAAddPCMData(buffer.data(), channels, 16, timestamp);
            if (mod.VSAAddPCMData)
                mod.VSAAddPCMData(buffer.data(), channels, 16, timestamp);
            if (mod.dsp_isactive && mod.dsp_dosamples && mod.dsp_isactive()) {
                const int maxSamples = static_cast<int>(buffer.size()) / (2 * channels);
                samples =
                    std::clamp(mod.dsp_dosamples(reinterpret_cast<short*>(buffer.data()), samples,
                                                 16, channels, static_cast<int>(rate)),
                               0, maxSamples);
            }
            if (!writeAll(out, reinterpret_cast<const char*>(buffer.data()), samples * channels * 2,
                          channels * 2))
                break;
        }
        if (err != MPG123_OK && err != MPG123_NEW_FORMAT)
            break; // MPG123_DONE at the end, or a damaged stream: play what was decoded
    }
    while (!g_playback.stop.load() && out->IsPlaying())
        pause10ms();
    out->Close();
    if (mod.SAVSADeInit)
        mod.SAVSADeInit();
    mpg123_close(handle);
    mpg123_delete(handle);
}

void Stop()
{
    if (g_playback.thread.joinable()) {
        g_playback.stop = true;
        g_playback.thread.join();
    }
    g_playback.stop = false;
}

void Init()
{
    mpg123_init();
}

void Quit()
{
    Stop();
}

// Opens and configures a decoder, or returns nullptr.
mpg123_handle* openDecoder(const char* fn, long& rate, int& channels)
{
    int err = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &err);
    if (handle == nullptr)
        return nullptr;
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Ask for 16-bit output at whatever rate and channel count the file has.
    mpg123_format_none(handle);
    const long* rates = nullptr;
    std::size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (std::size_t i = 0; i < rateCount; ++i)
        mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    int encoding = 0;
    if (mpg123_open(handle, fn) != MPG123_OK) {
        mpg123_delete(handle);
        return nullptr;
    }
    if (mpg123_getformat(handle, &rate, &channels, &encoding) != MPG123_OK ||
        encoding != MPG123_ENC_SIGNED_16 || channels < 1 || channels > 2) {
        mpg123_close(handle);
        mpg123_delete(handle);
        return nullptr;
    }
    // Keep the format fixed for the whole stream.
    mpg123_format_none(handle);
    mpg123_format(handle, rate, channels, encoding);
    return handle;
}

int IsOurFile(const char* fn)
{
    if (fn == nullptr)
        return 0;
    long rate = 0;
    int channels = 0;
    mpg123_handle* handle = openDecoder(fn, rate, channels);
    if (handle == nullptr)
        return 0;
    mpg123_close(handle);
    mpg123_delete(handle);
    return 1;
}

int Play(const char* fn)
{
    // A new request replaces the one playing: two decoders cannot share the
    // one output module.
    Stop();
    Out_Module* out = g_module.outMod;
    if (fn == nullptr || out == nullptr || !out->Open || !out->Write || !out->CanWrite ||
        !out->IsPlaying || !out->Close)
        return 1;
    long rate = 0;
    int channels = 0;
    mpg123_handle* handle = openDecoder(fn, rate, channels);
    if (handle == nullptr)
        return -1;
    const int latency = out->Open(static_cast<int>(rate), channels, 16, -1, -1);
    if (latency < 0) {
        mpg123_close(handle);
        mpg123_delete(handle);
        return 1;
    }
    mpg123_frameinfo info{};
    const int bitrate = mpg123_info(handle, &info) == MPG123_OK ? info.bitrate : 0;
    if (g_module.SetInfo)
        g_module.SetInfo(bitrate, static_cast<int>(rate / 1000), channels == 2 ? 1 : 0, 1);
    if (g_module.SAVSAInit)
        g_module.SAVSAInit(latency, static_cast<int>(rate));
    if (g_module.VSASetInfo)
        g_module.VSASetInfo(static_cast<int>(rate), channels);
    try {
        g_playback.thread = std::thread(&decodeLoop, handle, out, rate, channels);
    } catch (...) {
        out->Close();
        mpg123_close(handle);
        mpg123_delete(handle);
        return 1;
    }
    return 0;
}

} // namespace

LUMET_EXPORT In_Module* winampGetInModule2()
{
    g_module.version = LUMET_IN_VERSION;
    g_module.description = "MP3 decoder (libmpg123)";
    g_module.Init = &Init;
    g_module.Quit = &Quit;
    g_module.IsOurFile = &IsOurFile;
    g_module.Play = &Play;
    g_module.Stop = &Stop;
    return &g_module;
}
