// SPDX-License-Identifier: GPL-3.0-or-later
// The sound library's entry points. The host unloads the library as soon as a
// call returns, so every sound is handed to a device of its own together with
// a detached thread that closes it afterwards; the library is linked with
// -z nodelete, which keeps that thread's code mapped after dlclose.
#include "SoundApi.h"
#include "Tunes.h"

#include <SDL.h>

#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#define LUMET_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::mutex g_initLock;
bool g_audioReady = false;

// Retried on every call: the sound server may appear after the first sound.
bool ensureAudio()
{
    const std::lock_guard lock(g_initLock);
    if (!g_audioReady) {
        // SDL would otherwise take over SIGINT and SIGTERM of the host program,
        // which then no longer ends on them.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        g_audioReady = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    return g_audioReady;
}

// Queues a copy of the samples on a fresh device and returns at once. The
// device is opened before this returns, so a caller can tell from the device
// whether anything was started at all.
void playBuffer(const SDL_AudioSpec& format, const Uint8* data, Uint32 length)
{
    if (length == 0 || !ensureAudio())
        return;
    SDL_AudioSpec want = format;
    // A period of about 40 ms at any rate: short enough that the device can be
    // closed soon after the last sample.
    want.samples = 512;
    while (want.samples < 8192 && want.samples * 25 < format.freq)
        want.samples *= 2;
    want.callback = nullptr;
    want.userdata = nullptr;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0)
        return;
    if (SDL_QueueAudio(device, data, length) != 0) {
        SDL_CloseAudioDevice(device);
        return;
    }
    SDL_PauseAudioDevice(device, 0);
    // Once the queue is empty the device still holds up to two periods.
    const Uint32 tailMs = 2u * have.samples * 1000u / static_cast<Uint32>(have.freq) + 50u;
    try {
        std::thread([device, tailMs] {
            while (SDL_GetQueuedAudioSize(device) > 0)
                SDL_Delay(20);
            SDL_Delay(tailMs);
            SDL_CloseAudioDevice(device);
        }).detach();
    } catch (...) {
        SDL_CloseAudioDevice(device);
    }
}

void playPcm(const std::vector<std::int16_t>& pcm)
{
    if (pcm.empty())
        return;
    SDL_AudioSpec format{};
    format.freq = tunes::kSampleRate;
    format.format = AUDIO_S16SYS;
    format.channels = 1;
    playBuffer(format, reinterpret_cast<const Uint8*>(pcm.data()),
               static_cast<Uint32>(pcm.size() * sizeof(std::int16_t)));
}

void appendNames(LumetNameList* list, int count, const char* (*nameOf)(int))
{
    if (list == nullptr || list->append == nullptr)
        return;
    for (int i = 0; i < count; ++i)
        list->append(list->context, nameOf(i));
}

} // namespace

// Nothing may escape into the C caller: every entry point swallows failures.

LUMET_EXPORT void PlayDing(int index, int count)
{
    try {
        playPcm(tunes::synthDing(index, count));
    } catch (...) {
    }
}

LUMET_EXPORT void PlayRing(int index)
{
    try {
        playPcm(tunes::synthRing(index));
    } catch (...) {
    }
}

LUMET_EXPORT void PlayWave(const char* path)
{
    if (path == nullptr)
        return;
    try {
        SDL_AudioSpec format{};
        Uint8* data = nullptr;
        Uint32 length = 0;
        if (SDL_LoadWAV(path, &format, &data, &length) == nullptr)
            return;
        playBuffer(format, data, length);
        SDL_FreeWAV(data);
    } catch (...) {
    }
}

LUMET_EXPORT void GetDingNameList(LumetNameList* list)
{
    appendNames(list, tunes::dingCount(), &tunes::dingName);
}

LUMET_EXPORT void GetRingNameList(LumetNameList* list)
{
    appendNames(list, tunes::ringCount(), &tunes::ringName);
}
