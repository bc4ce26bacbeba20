// SPDX-License-Identifier: GPL-3.0-or-later
// A due "Run program" task naming a document opens it with the desktop's
// default application, here a recording one registered in a private XDG
// configuration. Opening documents needs a real X display.
#include "TaskActionFixture.h"
#include "lumet/tasks/TaskLine.h"
#include "platform/x11/X11Shell.h"
#include "support/DesktopSession.h"
#include "support/EnvScope.h"
#include "support/TestHome.h"

#include <QApplication>

#include <memory>

namespace {

DesktopSession* g_desktop = nullptr; // the private X server of this run

TEST_F(TaskActionsTest, documentOpensWithTheDefaultApplication)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/xdg-open")))
        GTEST_SKIP() << "xdg-open is not installed";
    ASSERT_TRUE(g_desktop && !g_desktop->display().isEmpty())
        << (g_desktop ? g_desktop->lastError().toStdString() : "no X server");
    const QString record = path(QStringLiteral("opened-with"));
    const QString viewer = path(QStringLiteral("viewer.sh"));
    writeFile(viewer,
              "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" '" + record.toUtf8() +
                  "'\n",
              true);
    writeFile(path(QStringLiteral("data/applications/recorder.desktop")),
              "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + viewer.toUtf8() +
                  " %f\nMimeType=text/plain;\n");
    writeFile(path(QStringLiteral("config/mimeapps.list")),
              "[Default Applications]\ntext/plain=recorder.desktop\n");
    const EnvScope config("XDG_CONFIG_HOME", path(QStringLiteral("config")).toUtf8());
    const EnvScope data("XDG_DATA_HOME", path(QStringLiteral("data")).toUtf8());

    const QString document = path(QStringLiteral("docs/") + hostileName(QStringLiteral(".txt")));
    writeFile(document, "Notes\n");

    X11Shell shell;
    TaskSchedulerServices services;
    services.shell = &shell;
    runDue({JoinTaskFields({"1", "3", "Read", "1", "", "7", "5", EscapeTaskText(document), ""})},
           std::move(services));

    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(record); }))
        << "the default application was not started";
    EXPECT_EQ(QString::fromUtf8(readFile(record)), document);
    expectNothingSmuggled();
}

} // namespace

int main(int argc, char* argv[])
{
    if (!homeIsThrowaway())
        return 2;
    ::testing::InitGoogleTest(&argc, argv);
    // Documents are opened through the xcb platform's desktop services (the
    // offscreen platform has none), and xdg-open asks for a display before
    // it looks up default applications: the application needs a private X
    // server before it is made. Listing the tests needs none.
    std::unique_ptr<DesktopSession> desktop;
    if (!GTEST_FLAG_GET(list_tests)) {
        desktop = std::make_unique<DesktopSession>(
            DesktopSession::Options{.screen = {640, 480}, .windowManager = false, .tray = false});
        if (desktop->start()) {
            qputenv("DISPLAY", desktop->display().toLocal8Bit());
            qputenv("QT_QPA_PLATFORM", "xcb");
            g_desktop = desktop.get();
        }
    }
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    g_desktop = nullptr;
    return result;
}
