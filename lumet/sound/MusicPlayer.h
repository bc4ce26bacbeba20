// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/LibraryLoader.h"

#include <QString>

struct In_Module;

// Hosts the MP3 input plug-in and the audio output plug-in for the main
// window's lifetime. When a library, an entry point or a function of the
// records is missing, MP3 playback is left out and nothing missing is called.
class MusicPlayer
{
public:
    explicit MusicPlayer(ILibraryLoader& loader);
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    static QString inputFileName();  // "in_mp3.so"
    static QString outputFileName(); // "out_wave.so"

    // The start-up step: loads both plug-ins and hooks the input module to the
    // output module. Returns false when MP3 playback is left out.
    bool load(quintptr mainWindow);
    // The close step: quits the input module and unloads the input library,
    // then the output library. The output module's Quit is not called.
    void unload();

    bool isAvailable() const { return m_in != nullptr; }
    // Hands the path to the input module; its result is not used.
    void play(const QString& path);

    LibraryHandle inputLibrary() const { return m_inLibrary; }
    LibraryHandle outputLibrary() const { return m_outLibrary; }

private:
    void release();

    ILibraryLoader& m_loader;
    LibraryHandle m_inLibrary = nullptr;
    LibraryHandle m_outLibrary = nullptr;
    In_Module* m_in = nullptr;
};
