// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one entry point of the player library (libnimbraflash.so in the
// program folder), shared by the library and its loader.

class QWidget;
class TShockwaveFlash;

// Makes a player as a child of `parent`; `webDir` (UTF-8) is the folder that
// holds Ruffle's files. The caller owns the result.
using CreateShockwaveFlashFn = TShockwaveFlash* (*)(QWidget* parent, const char* webDir);

inline constexpr char kShockwaveFlashLibrary[] = "libnimbraflash.so";
inline constexpr char kCreateShockwaveFlashSymbol[] = "nimbraCreateShockwaveFlash";
