// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HourlyChime.h"
#include "MusicPlayer.h"
#include "SoundLibrary.h"

#include <QString>

class IClock;
class ILibraryLoader;
class IMessageBox;
class QWidget;

// Every sound of lumet: the sound library, the music plug-ins and the hourly
// chime, with the two routing operations that every other part uses.
//
// The main window owns one for its lifetime and uses it at fixed moments:
// loadPlugins() in its start-up step, unloadPlugins() first in FormClose,
// chime().setSettings() whenever its clock values change (they are read only
// from there), and chime().Timer1Timer() on each tick of Timer1.
class SoundSystem
{
public:
    // `owner` is the window that the sound library's messages belong to.
    SoundSystem(ILibraryLoader& loader, IMessageBox& messages, IClock& clock,
                QWidget* owner = nullptr);
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    // Main window start-up: load and hook up the two music plug-ins.
    // Returns false when MP3 playback is left out.
    bool loadPlugins(quintptr mainWindow);
    // Main window close: quit the input module, unload both plug-ins.
    void unloadPlugins();

    // A file by its extension: ".mp3" through the input plug-in, ".wav"
    // through the sound library; a missing file or any other extension makes
    // no sound.
    void PlaySoundFile(const QString& path);
    // "_" and a decimal ring index: that ring of the sound library (any other
    // text after "_" makes no sound); anything else: PlaySoundFile.
    void PlaySoundReference(const QString& text);

    // The text from the last "." of the file-name part, the dot included;
    // empty when the name has no dot.
    static QString extensionOf(const QString& path);

    SoundLibrary& library() { return m_library; }
    MusicPlayer& music() { return m_music; }
    HourlyChime& chime() { return m_chime; }

private:
    SoundLibrary m_library;
    MusicPlayer m_music;
    HourlyChime m_chime;
};
