// SPDX-License-Identifier: GPL-3.0-or-later
// The application object itself: its own main, as only one may exist.
#include "lumet/LumetApplication.h"
#include "platform/fake/FakeMessageBox.h"
#include "shared/Errors.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs the real application object on the offscreen platform and checks that exceptions leaving
// event handlers reach the error box while the event loop goes on. main creates the one
// application and hands it to the test through this pointer.
LumetApplication* g_app = nullptr;

TEST(LumetApplication, exceptionFromAHandlerIsShownAndTheLoopCarriesOn)
{
    FakeMessageBox box;
    g_app->setErrorBox(&box);
    int laterEvents = 0;
    QTimer::singleShot(0, g_app, [] { throw EFOpenError(QStringLiteral("/nowhere/Tasks.lit")); });
    QTimer::singleShot(0, g_app, [] { throw std::runtime_error("plain failure"); });
    QTimer::singleShot(10, g_app, [&] { ++laterEvents; });
    // Comes after the 10 ms timer, so that one has its turn before exec returns.
    QTimer::singleShot(50, g_app, [] { QCoreApplication::exit(0); });
    EXPECT_EQ(g_app->exec(), 0);

    EXPECT_EQ(box.shown, (QStringList{QStringLiteral("Cannot open file /nowhere/Tasks.lit"),
                                      QStringLiteral("plain failure")}));
    EXPECT_EQ(laterEvents, 1);
    // The box is local to the test and must not stay registered after it.
    g_app->setErrorBox(nullptr);
}

} // namespace

int main(int argc, char* argv[])
{
    // Qt chooses its platform plug-in while the application is constructed, so this has to come
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    LumetApplication app(argc, argv);
    g_app = &app;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
