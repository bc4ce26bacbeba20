// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class DesktopSession;

// The private X server of a test executable linked with
// lumet_xcb_testmain: its main() starts a bare one before the application
// object exists, because opening documents needs the xcb platform's desktop
// services and xdg-open asks for a display. Null when it could not start
// (its lastError() then says why) or while the tests are only listed.
DesktopSession* privateXServer();
