// SPDX-License-Identifier: GPL-3.0-or-later
// Output plug-in: plays the PCM that an input plug-in writes, through SDL2.
// Open, Write and Close come from the input plug-in's thread; Init from the
// host's.
#include "PluginApi.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>

#define LUMET_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using Clock = std::chrono::steady_clock;

struct State
{
    bool audioReady = false;
    SDL_AudioDeviceID device = 0;
    bool started = false; // unpaused on the first Write, so nothing leads with silence
    int bytesPerSecond = 0;
    int bufferBytes = 0;
    int tailMs = 0;
    std::int64_t writtenBytes = 0;
    bool draining = false;
    Clock::time_point drainedAt;
};

State g_state;

bool ensureAudio()
{
    if (!g_state.audioReady) {
        // SDL would otherwise take over SIGINT and SIGTERM of the host program,
        // which then no longer ends on them.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        g_state.audioReady = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    return g_state.audioReady;
}

void Init()
{
    // Audio starts with the first Open: SDL's audio subsystem keeps a
    // device-watch thread busy for as long as it is up, and the host loads
    // this module at start-up whether or not any music is ever played.
}

void Close()
{
    if (g_state.device != 0)
        SDL_CloseAudioDevice(g_state.device);
    g_state.device = 0;
    g_state.started = false;
    g_state.writtenBytes = 0;
    g_state.draining = false;
}

void Quit()
{
    Close();
    if (g_state.audioReady)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_state.audioReady = false;
}

int Open(int samplerate, int numchannels, int bitspersamp, int bufferlenms, int /*prebufferms*/)
{
    Close();
    SDL_AudioSpec want{};
    switch (bitspersamp) {
    case 8:
        want.format = AUDIO_U8;
        break;
    case 16:
        want.format = AUDIO_S16SYS;
        break;
    case 32:
        want.format = AUDIO_S32SYS;
        break;
    default:
        return -1;
    }
    if (samplerate < 1000 || samplerate > 384000 || numchannels < 1 || numchannels > 8)
        return -1;
    if (!ensureAudio())
        return -1;
    want.freq = samplerate;
    want.channels = static_cast<Uint8>(numchannels);
    want.samples = 2048;
    SDL_AudioSpec have{};
    g_state.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (g_state.device == 0)
        return -1;
    const int bufferMs = bufferlenms > 0 ? std::min(bufferlenms, 5000) : 500;
    g_state.bytesPerSecond = samplerate * numchannels * (bitspersamp / 8);
    g_state.bufferBytes =
        static_cast<int>(static_cast<std::int64_t>(g_state.bytesPerSecond) * bufferMs / 1000);
    g_state.tailMs = 2 * have.samples * 1000 / have.freq + 20;
    return bufferMs;
}

int Write(const char* buf, int len)
{
    if (g_state.device == 0 || buf == nullptr || len < 0)
        return 1;
    if (SDL_QueueAudio(g_state.device, buf, static_cast<Uint32>(len)) != 0)
        return 1;
    g_state.writtenBytes += len;
    g_state.draining = false;
    if (!g_state.started) {
        SDL_PauseAudioDevice(g_state.device, 0);
        g_state.started = true;
    }
    return 0;
}

int CanWrite()
{
    if (g_state.device == 0)
        return 0;
    const auto queued = static_cast<int>(SDL_GetQueuedAudioSize(g_state.device));
    return std::max(0, g_state.bufferBytes - queued);
}

int IsPlaying()
{
    if (g_state.device == 0 || !g_state.started)
        return 0;
    if (SDL_GetQueuedAudioSize(g_state.device) > 0)
        return 1;
    // The device still sounds what it took last; give it its periods.
    if (!g_state.draining) {
        g_state.draining = true;
        g_state.drainedAt = Clock::now();
    }
    return Clock::now() - g_state.drainedAt < std::chrono::milliseconds(g_state.tailMs) ? 1 : 0;
}

void Flush(int /*t*/)
{
    if (g_state.device != 0)
        SDL_ClearQueuedAudio(g_state.device);
}

int msOf(std::int64_t bytes)
{
    return g_state.bytesPerSecond > 0 ? static_cast<int>(bytes * 1000 / g_state.bytesPerSecond) : 0;
}

int GetWrittenTime()
{
    return msOf(g_state.writtenBytes);
}

int GetOutputTime()
{
    if (g_state.device == 0)
        return 0;
    return msOf(g_state.writtenBytes - SDL_GetQueuedAudioSize(g_state.device));
}

Out_Module g_module = {
    LUMET_OUT_VERSION,
    "SDL2 audio output",
    0,
    0,
    nullptr,
    &Init,
    &Quit,
    &Open,
    &Close,
    &Write,
    &CanWrite,
    &IsPlaying,
    &Flush,
    &GetOutputTime,
    &GetWrittenTime,
};

} // namespace

LUMET_EXPORT Out_Module* winampGetOutModule()
{
    return &g_module;
}
