/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

/*
 * Music plug-in interface: an input module decodes a file on threads of its
 * own and writes PCM through an output module that the host hands it.
 *
 * Input plug-in:  In_Module* winampGetInModule2(void);
 * Output plug-in: Out_Module* winampGetOutModule(void);
 *
 * Both return a record that lives as long as the library stays loaded, or
 * NULL when the plug-in cannot work at all.
 */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define LUMET_IN_VERSION 0x100
#define LUMET_OUT_VERSION 0x10

typedef struct Out_Module
{
    int version;             /* LUMET_OUT_VERSION, set by the plug-in; the host may overwrite it */
    const char* description; /* set by the host */
    int id;                  /* set by the host */
    uintptr_t hMainWindow;   /* host's main window (X11 window id), set by the host */
    void* hDllInstance;      /* set by the host */

    void (*Init)(void);
    void (*Quit)(void);

    /* Opens the device for PCM of this format. Returns the latency in ms, or
     * a negative value when the format or the device is unavailable. */
    int (*Open)(int samplerate, int numchannels, int bitspersamp, int bufferlenms, int prebufferms);
    /* Stops at once and releases the device; safe when nothing is open. */
    void (*Close)(void);
    /* Queues len bytes. Returns 0 when taken, 1 when not (call CanWrite first). */
    int (*Write)(const char* buf, int len);
    /* Bytes that Write would take right now without blocking. */
    int (*CanWrite)(void);
    /* Nonzero while queued data is still being heard. */
    int (*IsPlaying)(void);
    /* Drops what is queued; t is the new position in ms. */
    void (*Flush)(int t);
    int (*GetOutputTime)(void);  /* ms heard since Open */
    int (*GetWrittenTime)(void); /* ms written since Open */
} Out_Module;

typedef struct In_Module
{
    int version;             /* LUMET_IN_VERSION */
    const char* description; /* plug-in's own description */
    uintptr_t hMainWindow;   /* set by the host */
    void* hDllInstance;      /* set by the host */

    void (*Init)(void);
    /* Stops any playback, waits for its threads and releases everything. */
    void (*Quit)(void);
    /* Nonzero when the plug-in claims the file by its content. */
    int (*IsOurFile)(const char* fn);
    /* Starts playing fn (file-system encoding) on a thread of the plug-in and
     * returns at once: 0 playing, -1 the file cannot be opened, other nonzero
     * the file cannot be played. A playback already running is stopped first. */
    int (*Play)(const char* fn);
    void (*Stop)(void);

    /* Host callbacks, set by the host before Init. The plug-in may call them
     * from its own threads. dsp_dosamples is called only while dsp_isactive
     * returns nonzero, and returns the number of samples after processing. */
    void (*SAVSAInit)(int maxlatency_in_ms, int srate);
    void (*SAVSADeInit)(void);
    void (*SAAddPCMData)(void* PCMData, int nch, int bps, int timestamp);
    int (*SAGetMode)(void);
    void (*SAAdd)(void* data, int timestamp, int csa);
    void (*VSAAddPCMData)(void* PCMData, int nch, int bps, int timestamp);
    int (*VSAGetMode)(int* specNch, int* waveNch);
    void (*VSAAdd)(void* data, int timestamp);
    void (*VSASetInfo)(int srate, int nch);
    int (*dsp_isactive)(void);
    int (*dsp_dosamples)(short* samples, int numsamples, int bps, int nch, int srate);
    void (*EQSet)(int on, char data[10], int preamp);
    void (*SetInfo)(int bitrate, int srate, int stereo, int synched);

    Out_Module* outMod; /* set by the host before Init */
} In_Module;

typedef In_Module* (*GetInModuleProc)(void);
typedef Out_Module* (*GetOutModuleProc)(void);

#ifdef __cplusplus
}
#endif
