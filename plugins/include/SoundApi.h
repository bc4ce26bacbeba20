/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

/*
 * The sound library (libSound.so): built-in dings and rings and a WAV player.
 * The program loads it by name around every single call, so every entry point
 * returns at once and the sound it started outlives the unloading.
 *
 * An index outside the library's lists (-1 included) and a count below 1
 * make no sound.
 */

#ifdef __cplusplus
extern "C" {
#endif

/* A name list that the caller owns: the library calls append once per name,
 * in index order, so that entry i of the caller's list names sound i. */
typedef void (*LumetAppendNameProc)(void* context, const char* utf8Name);

typedef struct LumetNameList
{
    void* context;
    LumetAppendNameProc append;
} LumetNameList;

/* Entry points, looked up by these exact names. */
typedef void (*PlayDingProc)(int index, int count);
typedef void (*PlayRingProc)(int index);
typedef void (*PlayWaveProc)(const char* path); /* file-system encoding */
typedef void (*GetDingNameListProc)(LumetNameList* list);
typedef void (*GetRingNameListProc)(LumetNameList* list);

#ifdef __cplusplus
}
#endif
