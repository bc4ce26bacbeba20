// SPDX-License-Identifier: GPL-3.0-or-later
// "Date and Time ..." on Xfce, which has no date and time tool of its own:
// with no other desktop's tool installed the user is told so in a box; with
// one that runs anywhere, that one starts.
#include "support/CaseName.h"
#include "support/LumetDesktopFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

struct DateTimeCase
{
    const char* what;
    const char* installed; // a stand-in tool on PATH; nullptr: none
};

void PrintTo(const DateTimeCase& c, std::ostream* os)
{
    *os << c.what;
}

DesktopSession::Options xfce()
{
    DesktopSession::Options options;
    options.desktop = DesktopSession::Desktop::Xfce;
    return options;
}

class DateTimeOnXfce : public LumetDesktopFixture,
                       public ::testing::WithParamInterface<DateTimeCase>
{
protected:
    DateTimeOnXfce() : LumetDesktopFixture(xfce()) {}

    std::optional<Window> messageBox(qint64 pid)
    {
        for (const Window& w : dialogs(pid))
            if (w.viewable && w.name == QLatin1String("Lumet"))
                return w;
        return std::nullopt;
    }

    QString boxText(const Window& box)
    {
        QString text;
        for (const auto& line : m_desktop.readText(m_desktop.grab(box.geometry)))
            text += DesktopSession::normalised(line.text);
        return text;
    }
};

TEST_P(DateTimeOnXfce, commandStartsAToolOrSaysThereIsNone)
{
    const DateTimeCase& c = GetParam();
    // Only the folder of the test's own tools on PATH: the tools of the
    // desktops installed on this machine are not found.
    const QString bin = m_desktop.root() + QStringLiteral("/bin");
    const QString record = m_desktop.root() + QStringLiteral("/tool-started");
    ASSERT_TRUE(QDir().mkpath(bin));
    if (c.installed) {
        QFile tool(bin + QLatin1Char('/') + QLatin1String(c.installed));
        ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
        tool.write("#!/bin/sh\necho \"$0 $*\" > '" + record.toUtf8() + "'\n");
        tool.close();
        ASSERT_TRUE(tool.setPermissions(tool.permissions() | QFileDevice::ExeOwner));
    }
    writeSettings("\"Left\"=dword:00000064\r\n\"Top\"=dword:00000064\r\n");
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), bin);
    QProcess* lumet = startLumet(env);
    ASSERT_NE(lumet, nullptr);
    const qint64 pid = lumet->processId();
    const QRect area(QPoint(100, 100), kDefaultMovie.size);
    ASSERT_TRUE(waitForMovieDrawn(area, kDefaultMovie));

    // The character's own menu, the command clicked as a user does.
    ASSERT_TRUE(openStageMenu(pid, area.center()));
    m_desktop.moveMouse(QPoint(900, 100));
    const auto menu =
        readMenu(m_desktop.popupsOf(pid).front(), {QStringLiteral("Date and Time ...")});
    ASSERT_TRUE(menu);
    ASSERT_TRUE(m_desktop.click(menu->find(QStringLiteral("Date and Time ..."))->center()));

    if (c.installed) {
        ASSERT_TRUE(m_desktop.waitUntil([&] { return QFileInfo::exists(record); }))
            << "the tool did not start";
        QFile started(record);
        ASSERT_TRUE(started.open(QIODevice::ReadOnly));
        EXPECT_EQ(started.readAll().trimmed(),
                  (bin + QLatin1Char('/') + QLatin1String(c.installed)).toUtf8());
        // Given the time a box would take to come up.
        m_desktop.waitUntil([] { return false; }, 2000);
        EXPECT_FALSE(messageBox(pid)) << "a box although a tool started";
        return;
    }
    std::optional<Window> box;
    ASSERT_TRUE(m_desktop.waitUntil([&] { return (box = messageBox(pid)).has_value(); }))
        << "no box";
    QString text;
    EXPECT_TRUE(m_desktop.waitUntil(
        [&] {
            text = boxText(*box);
            return DesktopSession::containsNearly(
                text, QStringLiteral("nodateandtimesettingsprogramwasfound"), 3);
        },
        30000, 500))
        << text.toStdString();
    ASSERT_TRUE(m_desktop.key(QStringLiteral("Return")));
    EXPECT_TRUE(m_desktop.waitUntil([&] { return !messageBox(pid); })) << "OK did not close it";
    EXPECT_EQ(lumet->state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(Tools, DateTimeOnXfce,
                         ::testing::Values(DateTimeCase{"None", nullptr},
                                           DateTimeCase{"MatesTool", "mate-time-admin"}),
                         caseName<DateTimeCase>);

} // namespace
