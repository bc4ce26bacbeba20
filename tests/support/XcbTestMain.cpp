// SPDX-License-Identifier: GPL-3.0-or-later
// Test main for the tests that need a real X display of their own.
#include "support/XcbTestMain.h"

#include "support/DesktopSession.h"
#include "support/TestHome.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

namespace {
DesktopSession* g_desktop = nullptr;
} // namespace

DesktopSession* privateXServer()
{
    return g_desktop;
}

int main(int argc, char* argv[])
{
    if (!homeIsThrowaway())
        return 2;
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no X server.
    std::unique_ptr<DesktopSession> desktop;
    if (!GTEST_FLAG_GET(list_tests)) {
        desktop = std::make_unique<DesktopSession>(
            DesktopSession::Options{.screen = {640, 480}, .windowManager = false, .tray = false});
        if (desktop->start()) {
            qputenv("DISPLAY", desktop->display().toLocal8Bit());
            qputenv("QT_QPA_PLATFORM", "xcb");
        }
        g_desktop = desktop.get();
    }
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    g_desktop = nullptr;
    return result;
}
