// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Key paths and value names of the settings store. Both programs read and
// write these exact names; other spellings of the same letters match too.
namespace SettingsKeys {

// Under RootKey::LocalMachine, opened with creation.
inline const QString LumetKey = QStringLiteral("SOFTWARE\\Orvane\\Lumet");

inline const QString ApplicationDir = QStringLiteral("ApplicationDir");
inline const QString ShowLumet = QStringLiteral("ShowLumet");
inline const QString LumetPlayMode = QStringLiteral("LumetPlayMode");
inline const QString LumetFile = QStringLiteral("LumetFile");
inline const QString Left = QStringLiteral("Left");
inline const QString Top = QStringLiteral("Top");
inline const QString ScreenSaverFile = QStringLiteral("ScreenSaverFile");
inline const QString ScreenPlayMode = QStringLiteral("ScreenPlayMode");
inline const QString ScreenPassword = QStringLiteral("ScreenPassword");
inline const QString ScreenRestore = QStringLiteral("ScreenRestore");
inline const QString ScreenPlayCount = QStringLiteral("ScreenPlayCount");
inline const QString ScreenPlayTime = QStringLiteral("ScreenPlayTime");
inline const QString AlarmClock = QStringLiteral("AlarmClock");
inline const QString ClockSound = QStringLiteral("ClockSound");
inline const QString ClockDingIndex = QStringLiteral("ClockDingIndex");
inline const QString ClockRingIndex = QStringLiteral("ClockRingIndex");
inline const QString ClockMusicFile = QStringLiteral("ClockMusicFile");
inline const QString StartTask = QStringLiteral("StartTask");

// Under RootKey::LocalMachine, opened without creation; it always opens.
// Its one value is the desktop's autostart entry for lumet.
inline const QString RunKey = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
inline const QString RunValue = QStringLiteral("Lumet");

// Under RootKey::CurrentUser, opened without creation; they always open.
// Read-only views of the running desktop.
inline const QString DesktopKey = QStringLiteral("Control Panel\\Desktop");
inline const QString Wallpaper = QStringLiteral("Wallpaper");
inline const QString ColorsKey = QStringLiteral("Control Panel\\Colors");
inline const QString Background = QStringLiteral("Background");

// Files in the user's data folder.
inline const QString ScreenSaverListFile = QStringLiteral("ScreenSaver.lit");
inline const QString TaskFile = QStringLiteral("Tasks.lit");
// Character folders, in the data folder and in the program folder.
inline const QString CharactersFolder = QStringLiteral("Lumets");
// In the program folder: the movies of the first movie list.
inline const QString ScreenSaverFolder = QStringLiteral("ScreenSaver");

} // namespace SettingsKeys
