// SPDX-License-Identifier: GPL-3.0-or-later
// A reminder and a program task due in the same minute, run by lumet's task
// timer: the program's window maps after the reminder, and the reminder
// ends on top of it.
#include "support/DesktopSession.h"
#include "support/LumetDesktopFixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

using Window = DesktopSession::Window;

class ReminderTaskDesktop : public LumetDesktopFixture
{
protected:
    int stackIndex(quint32 window) const
    {
        const std::vector<quint32> order = m_desktop.stacking();
        const auto at = std::find(order.begin(), order.end(), window);
        return at == order.end() ? -1 : static_cast<int>(at - order.begin());
    }
};

TEST_F(ReminderTaskDesktop, aReminderOfTheSameMinuteEndsOverTheProgramsWindow)
{
    // The program: a script that opens a window of its own. It inherits
    // lumet's standard error, which the session judges: Xt's font warnings
    // are the script's, not lumet's.
    const QString title = QStringLiteral("window of a task");
    const QString script = m_desktop.root() + QStringLiteral("/open-a-window");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexec xmessage -title '" + title.toUtf8() +
               "' -geometry 500x400+262+184 '" + title.toUtf8() + "' 2>/dev/null\n");
    file.close();
    ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    // Both due at the next minute that leaves lumet time to start.
    const QDateTime due = QDateTime::currentDateTime().addSecs(90);
    const QByteArray at =
        QByteArray::number(due.time().hour()) + ',' + QByteArray::number(due.time().minute());
    const QString tasks = m_desktop.dataHome() + QStringLiteral("/Lumet/Tasks.lit");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(tasks).path()));
    QFile list(tasks);
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("1,3,Script,1,," + at + "," + script.toUtf8() + ",\r\n1,5,Stand up,1,," + at +
               ",Stand up,\r\n");
    list.close();
    writeSettings("\"ShowLumet\"=dword:00000000\r\n\"StartTask\"=dword:00000001");
    ASSERT_TRUE(startLumet());

    std::optional<Window> hint;
    std::optional<Window> other;
    ASSERT_TRUE(m_desktop.waitUntil(
        [&] {
            for (const Window& w : shownWindows(lumetPid()))
                if (w.geometry.size() == QSize(260, 180))
                    hint = w;
            for (const Window& w : m_desktop.windows())
                if (w.viewable && w.name == title && stackIndex(w.id) >= 0)
                    other = w;
            return hint && other;
        },
        150000, 250))
        << "no reminder or no program window";
    EXPECT_TRUE(m_desktop.waitUntil([&] { return stackIndex(hint->id) > stackIndex(other->id); }))
        << "the reminder stays under the program's window";
}

} // namespace
