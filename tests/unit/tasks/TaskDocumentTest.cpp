// SPDX-License-Identifier: GPL-3.0-or-later
// A due "Run program" task naming a document opens it with the desktop's
// default application, here a recording one registered in a private XDG
// configuration. Opening documents needs a real X display.
#include "TaskActionFixture.h"
#include "lumet/tasks/TaskLine.h"
#include "platform/x11/X11Shell.h"
#include "support/DesktopSession.h"
#include "support/EnvScope.h"
#include "support/XcbTestMain.h"

namespace {

// A text file is opened by a task of the same kind that starts programs, and the desktop settings
// decide who gets it. The test writes a viewer script, a desktop entry for it and a default for
// text/plain, then points the XDG folders there. After runDue the viewer's record shows which path
// it was given.
TEST_F(TaskActionsTest, documentOpensWithTheDefaultApplication)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/xdg-open")))
        GTEST_SKIP() << "xdg-open is not installed";
    const DesktopSession* x = privateXServer();
    ASSERT_TRUE(x && !x->display().isEmpty()) << (x ? x->lastError().toStdString() : "no X server");
    const QString record = path(QStringLiteral("opened-with"));
    const QString viewer = path(QStringLiteral("viewer.sh"));
    // Writes its first argument and renames the result, so the record appears complete.
    writeFile(viewer,
              "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" '" + record.toUtf8() +
                  "'\n",
              true);
    // The %f in Exec hands over a single local path, without which the script would get no
    // argument.
    writeFile(path(QStringLiteral("data/applications/recorder.desktop")),
              "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + viewer.toUtf8() +
                  " %f\nMimeType=text/plain;\n");
    writeFile(path(QStringLiteral("config/mimeapps.list")),
              "[Default Applications]\ntext/plain=recorder.desktop\n");
    const EnvScope config("XDG_CONFIG_HOME", path(QStringLiteral("config")).toUtf8());
    const EnvScope data("XDG_DATA_HOME", path(QStringLiteral("data")).toUtf8());

    const QString document = path(QStringLiteral("docs/") + hostileName(QStringLiteral(".txt")));
    // Written without the executable bit, unlike the viewer, so it is a document and no program.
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
